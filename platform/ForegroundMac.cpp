#include "platform/PlatformDetail.h"

#include <objc/message.h>
#include <objc/runtime.h>

// NSApplication is reached through the Objective-C runtime's C interface, so
// that this file stays C++.
namespace Platform::detail
{
namespace
{
    id sharedApplication()
    {
        return reinterpret_cast<id (*) (id, SEL)> (objc_msgSend) (objc_getClass ("NSApplication"),
                                                                  sel_registerName ("sharedApplication"));
    }
}

// From macOS 14 activateIgnoringOtherApps: is deprecated and may be ignored;
// activate is the call that replaces it there. The system's version
// chooses, as for any call a system introduced: whether an object answers to
// a selector says nothing about what that method does on an older system.
void activateApplication()
{
    const auto application = sharedApplication();

    if (application == nullptr)
        return;

    if (__builtin_available (macOS 14.0, *))
        reinterpret_cast<void (*) (id, SEL)> (objc_msgSend) (application, sel_registerName ("activate"));
    else
        reinterpret_cast<void (*) (id, SEL, BOOL)> (objc_msgSend) (application, sel_registerName ("activateIgnoringOtherApps:"), YES);
}
}
