#include "platform/Platform.h"

#include <sys/mount.h>

namespace Platform
{
// The system keeps a Trash on every local volume and picks the right one
// itself. A network volume (an SMB share, say) has none that the file
// manager can move into, and there moving to the Trash fails.
bool trashCanReach (const juce::File& item)
{
    struct statfs volume {};
    return ::statfs (item.getFullPathName().toRawUTF8(), &volume) != 0 || (volume.f_flags & MNT_LOCAL) != 0;
}
}
