#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform
{
    /** Starts writing an open file's data to the disk without waiting for
        it, so that many files' writes are under way at once and a sync that
        follows has little left to wait for: `length` bytes from `offset`, or
        with no length everything from `offset` on. Nothing where the system
        offers no such call. */
    void startWriteBack (int descriptor, std::int64_t offset = 0, std::int64_t length = 0);

    /** Buffers, positions and sizes of writes around the cache are whole
        multiples of this. */
    constexpr std::size_t cacheBypassAlignment = 4096;

    /** From now on the file's writes go straight to the disk and return
        once they are there, sparing the system's cache a copy of bytes that
        nothing reads soon; false where the file system refuses. Writes must
        then be aligned (see cacheBypassAlignment) until writeThroughCache. */
    bool writeAroundCache (int descriptor);

    /** The file's writes go through the system's cache again. */
    void writeThroughCache (int descriptor);

    /** Makes lasting, down to the drive itself, what the file system holding
        an open file or folder has been handed, in one call however many
        files that is. Where flushReachesOnlySyncedFiles, that is only what
        each file's own fsync handed over before. */
    bool flushFileSystem (int descriptor);

    /** Whether flushFileSystem reaches only the files and folders synced one
        by one before it, rather than every write made to the file system. */
    bool flushReachesOnlySyncedFiles();
}
