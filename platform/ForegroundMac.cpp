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

    bool responds (id object, const char* selector)
    {
        return reinterpret_cast<BOOL (*) (id, SEL, SEL)> (objc_msgSend) (object, sel_registerName ("respondsToSelector:"),
                                                                         sel_registerName (selector));
    }
}

// From macOS 14 activateIgnoringOtherApps: is deprecated and may be ignored;
// activate is the call that replaces it there. Older systems have only the
// first.
void activateApplication()
{
    const auto application = sharedApplication();

    if (application == nullptr)
        return;

    if (responds (application, "activate"))
        reinterpret_cast<void (*) (id, SEL)> (objc_msgSend) (application, sel_registerName ("activate"));
    else
        reinterpret_cast<void (*) (id, SEL, BOOL)> (objc_msgSend) (application, sel_registerName ("activateIgnoringOtherApps:"), YES);
}
}
