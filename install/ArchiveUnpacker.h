#pragma once

#include "install/ArchiveCheck.h"
#include "install/EarlyUnpack.h"

#include <atomic>
#include <vector>

/** Writes the entries of an archive that has passed checkArchive into a new
    folder, and nothing else: the names, kinds and link targets are the ones
    the check read and passed. Files are shared among a few worker threads,
    and a large stored file is cut into pieces so that it is too.

    Every file is created anew, without following links, inside folders it
    has created itself; links are made last. No entry may write more than
    its declared size, so the whole never exceeds the declared total.

    Each file's SHA-256 is taken from the bytes as they are written, so that
    what was placed can be recorded without reading it back.

    A file whose bytes, and their SHA-256, were already taken while the
    package downloaded (EarlyUnpack, matched by copiesFor) is linked into
    its place instead of being written again. */
class ArchiveUnpacker final
{
public:
    ArchiveUnpacker (juce::File archive, const CheckedArchive& checked, juce::File destination,
                     std::vector<EarlyCopy> earlyCopies = {});

    /** Creates the destination folder and unpacks into it. The failure
        message is the reason, worded to follow "Couldn't unpack the
        download: ". What was written is left for the caller to delete. */
    juce::Result unpack();

    /** Makes a running unpack end soon, with a failure. Safe to call from
        any thread, before or during unpack. */
    void stop()    { stopped.store (true); }

    /** After an unpack that succeeded: for each of the checked archive's
        entries, in order, the SHA-256 of the file written for it as 64
        lowercase hexadecimal characters; empty for a folder or a link. */
    const std::vector<juce::String>& fileDigests() const   { return digests; }

private:
    const juce::File archive;
    const CheckedArchive& checked;
    const juce::File destination;
    const std::vector<EarlyCopy> earlyCopies;
    std::atomic<bool> stopped { false };
    std::vector<juce::String> digests;

    JUCE_DECLARE_NON_COPYABLE (ArchiveUnpacker)
};
