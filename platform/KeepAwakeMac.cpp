#include "platform/PlatformDetail.h"

#include <juce_events/juce_events.h>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

namespace Platform::detail
{
namespace
{
    // The power assertion keeps the Mac from idle sleep; the framework's
    // activity (NSProcessInfo's, which lets idle sleep be) keeps App Nap from
    // slowing the application down when its window is hidden.
    struct AwakeHold final
    {
        explicit AwakeHold (const juce::String& reason)
        {
            const auto name = CFStringCreateWithCString (nullptr, reason.toRawUTF8(), kCFStringEncodingUTF8);

            if (name == nullptr)
                return;

            if (IOPMAssertionCreateWithName (kIOPMAssertionTypePreventUserIdleSystemSleep, kIOPMAssertionLevelOn,
                                             name, &assertion) != kIOReturnSuccess)
                assertion = kIOPMNullAssertionID;

            CFRelease (name);
        }

        ~AwakeHold()
        {
            if (assertion != kIOPMNullAssertionID)
                IOPMAssertionRelease (assertion);
        }

        IOPMAssertionID assertion = kIOPMNullAssertionID;
        const juce::ScopedLowPowerModeDisabler noAppNap;

        JUCE_DECLARE_NON_COPYABLE (AwakeHold)
    };
}

std::shared_ptr<void> holdSystemAwake (const juce::String& reason)
{
    return std::make_shared<AwakeHold> (reason);
}
}
