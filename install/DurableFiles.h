#pragma once

#include <juce_core/juce_core.h>

#include <functional>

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

    /** How making a tree lasting ended. */
    enum class TreeSync { synced, failed, stopped };

    /** Makes every file and folder of a tree lasting, links not followed:
        the data of a bundle about to be placed. One flush of the tree's file
        system does it, at a cost that does not grow with the number of
        files, after each entry's own sync only where the system needs that.
        A stop is looked for between entries and while the flush runs; a
        flush that is stopped is left to end on its own, and does no harm. */
    TreeSync syncTree (const juce::File& folder, const std::function<bool()>& shouldStop);

    /** For tests alone: stands in for the system's flush of a file system
        (given an open folder of it, which the stand-in must not close). An
        empty function restores the system's. */
    void useFileSystemFlushForTesting (std::function<bool (int descriptor)> flush);

    /** For the install benchmark alone, which times the job with and
        without them: whether syncTree syncs at all. Nothing a user can
        reach changes it. */
    void syncBundlesForBenchmark (bool sync);

    /** Renames a file or folder and syncs both folders involved. */
    bool rename (const juce::File& from, const juce::File& to);
}
