#include "platform/WriteBack.h"
#include "platform/Platform.h"

#include <fcntl.h>

namespace Platform
{
// macOS has no call that only starts the write-back; each file's sync pushes
// its data to the drive, and the one full flush after them waits for all.
void startWriteBack (int, std::int64_t, std::int64_t)
{
}

// With F_NOCACHE, page-aligned writes go to the drive directly; others still
// pass through the cache, so nothing here can make a write fail.
bool writeAroundCache (int descriptor)
{
    return ::fcntl (descriptor, F_NOCACHE, 1) == 0;
}

void writeThroughCache (int descriptor)
{
    ::fcntl (descriptor, F_NOCACHE, 0);
}

// F_FULLFSYNC writes out the drive's whole cache, and with it whatever fsync
// had handed the drive before, for any file; but a file's writes reach the
// drive in the system's own time unless the file is synced, so each file is
// synced first (fsync, which leaves the drive's cache alone and so costs
// little). flushToDrive falls back to fsync where the volume refuses
// F_FULLFSYNC.
bool flushFileSystem (int descriptor)
{
    return flushToDrive (descriptor);
}

bool flushReachesOnlySyncedFiles()
{
    return true;
}
}
