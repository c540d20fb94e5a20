#include "platform/CodeSignature.h"

namespace Platform
{
namespace
{
    std::function<bool (const juce::File&)>& testCheck()
    {
        static std::function<bool (const juce::File&)> check;
        return check;
    }
}

bool codeSignatureHolds (const juce::File& bundle)
{
    if (const auto& check = testCheck())
        return check (bundle);

    return detail::systemCodeSignatureHolds (bundle);
}

void useCodeSignatureCheckForTesting (std::function<bool (const juce::File&)> check)
{
    testCheck() = std::move (check);
}
}
