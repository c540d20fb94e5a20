#include "cli/MessageLoop.h"
#include "cli/Interrupt.h"

#include <juce_events/juce_events.h>

namespace MessageLoop
{
bool runUntil (const std::function<bool()>& done, const std::function<void()>& onInterrupt)
{
    constexpr int sliceMs = 20;
    auto interruptHandled = false;

    while (! done())
    {
        if (Interrupt::requested() && ! interruptHandled)
        {
            if (! onInterrupt)
                return false;

            onInterrupt();
            interruptHandled = true;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);
    }

    return true;
}
}
