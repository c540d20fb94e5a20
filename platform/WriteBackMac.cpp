#include "platform/WriteBack.h"

// macOS has no call that only starts the write-back; each file's sync pushes
// its data to the drive, and the one full flush after them waits for all.
namespace Platform
{
void startWriteBack (int, std::int64_t, std::int64_t)
{
}
}
