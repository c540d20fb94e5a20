#include "platform/Platform.h"

namespace Platform
{
// The system keeps a Trash on every volume and picks the right one itself.
bool trashCanReach (const juce::File&)
{
    return true;
}
}
