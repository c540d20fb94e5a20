#include "server/RequestGate.h"

#include <mutex>

namespace RequestGate
{
namespace
{
    std::mutex checkLock;

    std::function<bool (const juce::String&)>& installedCheck()
    {
        static std::function<bool (const juce::String&)> check;
        return check;
    }
}

bool allows (const juce::String& address)
{
    const std::lock_guard<std::mutex> guard (checkLock);
    const auto& check = installedCheck();
    return ! check || check (address);
}

void useCheckForTesting (std::function<bool (const juce::String&)> check)
{
    const std::lock_guard<std::mutex> guard (checkLock);
    installedCheck() = std::move (check);
}
}
