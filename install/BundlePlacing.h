#pragma once

#include "install/InstallWorkFolder.h"

#include <functional>
#include <vector>

/** Puts a product's unpacked bundles in place all-or-nothing: each bundle
    already there is moved aside and the new one moved in; if any move fails,
    every bundle placed is taken away again and every previous copy put back.
    The moves are recorded on disk before the first, so that a later start
    can undo them should the job be killed.

    Every move is one rename within a volume. A bundle whose place is on
    another volume than the work folder (its folder may be a link to another
    disk) is first copied whole into a hidden folder beside its place, where
    the previous copy is moved aside too.

    Until the first move, a stop ends the placing with nothing placed; the
    moves themselves, once begun, are always finished or undone. */
class BundlePlacing final
{
public:
    /** Moves a file or bundle, returning false when it could not. */
    using Mover = std::function<bool (const juce::File& from, const juce::File& to)>;

    /** One bundle: where the job unpacked it, and its place. */
    struct Bundle
    {
        juce::File source;
        juce::File target;
    };

    /** Tells whether the placing is to stop before its first move. */
    using StopCheck = std::function<bool()>;

    BundlePlacing (InstallWorkFolder& workFolder, Mover mover, StopCheck shouldStop);

    /** Places the bundles, or puts everything back and says what failed.
        The bundles reach the disk before the first move; once they are
        placed, the work folder is marked finished. */
    juce::Result place (const std::vector<Bundle>& bundles);

private:
    struct Placed
    {
        juce::File target;
        juce::File backup;
        bool hadOld = false;
    };

    juce::Result stage (std::vector<Bundle>& bundles);
    bool record (const std::vector<Bundle>& bundles) const;
    juce::Result moveAll (const std::vector<Bundle>& bundles);
    bool putBack (const std::vector<Placed>& placed);
    void markFinished (const std::vector<Bundle>& bundles);

    InstallWorkFolder& workFolder;
    const Mover move;
    const StopCheck shouldStop;
};
