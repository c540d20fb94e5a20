#include "platform/WriteBack.h"

#include <fcntl.h>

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
}
