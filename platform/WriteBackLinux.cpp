#include "platform/WriteBack.h"

#include <fcntl.h>

namespace Platform
{
void startWriteBack (int descriptor)
{
    ::sync_file_range (descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}
}
