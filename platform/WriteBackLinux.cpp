#include "platform/WriteBack.h"

#include <fcntl.h>
#include <unistd.h>

namespace Platform
{
void startWriteBack (int descriptor, std::int64_t offset, std::int64_t length)
{
    ::sync_file_range (descriptor, offset, length, SYNC_FILE_RANGE_WRITE);
}

bool writeAroundCache (int descriptor)
{
    const auto flags = ::fcntl (descriptor, F_GETFL);
    return flags >= 0 && ::fcntl (descriptor, F_SETFL, flags | O_DIRECT) == 0;
}

void writeThroughCache (int descriptor)
{
    if (const auto flags = ::fcntl (descriptor, F_GETFL); flags >= 0)
        ::fcntl (descriptor, F_SETFL, flags & ~O_DIRECT);
}

// syncfs writes out every file of the file system and waits for them, and
// the journalling file systems end it with a flush of the drive's cache.
bool flushFileSystem (int descriptor)
{
    return ::syncfs (descriptor) == 0;
}

bool flushReachesOnlySyncedFiles()
{
    return false;
}
}
