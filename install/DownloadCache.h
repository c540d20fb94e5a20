#pragma once

#include "common/FileHandle.h"

#include <juce_core/juce_core.h>

/** Keeps what an install job has downloaded of a package after the job has
    gone, so that a download stopped by a cancel or a quit goes on where it
    left off next time. One file per package fingerprint, in a folder of the
    application's own that only the user may enter.

    Nothing in it is trusted: a download that goes on from a kept file is
    checked against the fingerprint like a fresh one, and one that cannot
    match is started again from nothing. */
class DownloadCache final
{
public:
    explicit DownloadCache (juce::File folder = defaultFolder());

    /** Beside the install jobs' work folders, never in an install location. */
    static juce::File defaultFolder();

    /** Opens a package's file for reading and writing, creating it (and the
        folder) when missing. Links are never followed, a file with a second
        name elsewhere is replaced by a new one, and a file longer than the
        package's size is emptied, as its bytes cannot be the package's.
        The handle is closed when the file cannot be opened safely, or is
        open elsewhere already. */
    FileHandle open (const juce::String& sha256, juce::int64 size) const;

    juce::File fileFor (const juce::String& sha256) const;

    /** Takes back the package of an install that failed after its download,
        so that a failed unpack or placing never costs a second download.
        Nothing happens when there is no such file. */
    void keepAgain (const juce::String& sha256, const juce::File& package) const;

    /** Puts a copy of a package into the cache, for an install or a repair
        that comes later, and leaves the package where it is. */
    void keepCopy (const juce::String& sha256, const juce::File& package) const;

    void remove (const juce::String& sha256) const;

    /** Removes the cache's files last written more than a week before now;
        nothing else in the folder, and nothing at all when the folder is a
        link. Meant for when the program starts. */
    void removeStale (juce::Time now = juce::Time::getCurrentTime()) const;

private:
    FileHandle openFolder (bool create) const;

    const juce::File folder;
};
