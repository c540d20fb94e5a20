#pragma once

#include "install/Sha256.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

/** The SHA-256 of a file's first bytes, computed on a thread of its own
    while the file is still being written, so that a download is not held
    up by its fingerprint. The thread reads back what the writer has
    declared final; those bytes are still in the system's cache, so nothing
    is held in memory twice.

    The writer may also cut the file short and write other bytes after the
    cut: what was hashed past the cut is thrown away and hashed again. */
class GrowingFileSha256 final
{
public:
    explicit GrowingFileSha256 (int fileDescriptor);
    ~GrowingFileSha256();

    /** The file's first `length` bytes are written and will not change
        unless cut. */
    void grewTo (juce::int64 length);

    /** Call before the file is cut to `length` bytes or written over past
        them: whatever else then happens to the file beyond `length`, the
        digest stays that of its first bytes. */
    void cutTo (juce::int64 length);

    /** The digest of the file's first `length` bytes, which must all have
        been declared with grewTo, as 64 lowercase hexadecimal characters;
        waits for the thread to reach them. Empty when `shouldStop` turns
        true first or the file could not be read. Then starts over, as for
        a file cut to nothing. */
    juce::String finishAsHex (juce::int64 length, const std::function<bool()>& shouldStop);

private:
    void hashWhatArrives();
    void restart();

    const int fd;
    Sha256 digest;

    std::mutex lock;
    std::condition_variable changed;
    juce::int64 written = 0;     // bytes declared final
    juce::int64 hashed = 0;      // bytes in the digest
    juce::int64 lowestCut = -1;  // the lowest cut while a piece is read, or -1
    bool reading = false, unreadable = false, quitting = false;

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (GrowingFileSha256)
};
