#pragma once

#include <juce_core/juce_core.h>

/** Writes that must reach the disk before what follows them, so that after a
    power cut, not only a crash, the disk never shows a later step without
    the record that explains it. A rename or a new file is only lasting once
    the folder holding it has been synced too. */
namespace DurableFiles
{
    /** Replaces a file's content and syncs the file and its folder. */
    bool write (const juce::File& file, const juce::String& text);

    /** Syncs a folder's list of entries (the renames and new files in it). */
    bool syncFolder (const juce::File& folder);

    /** Syncs every file and folder of a tree, links not followed: the
        data of a bundle about to be placed. */
    bool syncTree (const juce::File& folder);

    /** For the install benchmark alone, which times the job with and
        without them: whether syncTree syncs at all. Nothing a user can
        reach changes it. */
    void syncBundlesForBenchmark (bool sync);

    /** Renames a file or folder and syncs both folders involved. */
    bool rename (const juce::File& from, const juce::File& to);
}
