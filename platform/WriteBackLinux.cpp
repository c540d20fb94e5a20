#include "platform/WriteBack.h"

#include <fcntl.h>

namespace Platform
{
void startWriteBack (int descriptor, std::int64_t offset, std::int64_t length)
{
    ::sync_file_range (descriptor, offset, length, SYNC_FILE_RANGE_WRITE);
}
}
