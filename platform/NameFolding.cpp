#include "platform/NameFolding.h"
#include "platform/PlatformDetail.h"

namespace
{
    bool isAscii (const juce::String& text)
    {
        for (const auto c : text)
            if (c >= 0x80)
                return false;

        return true;
    }
}

namespace Platform
{
juce::String foldedName (const juce::String& name)
{
    // Nearly every name is plain ASCII, where folding is lowering the letters.
    return isAscii (name) ? name.toLowerCase() : detail::foldedUnicodeName (name);
}

bool sameFoldedName (const juce::String& a, const juce::String& b)
{
    return a == b || foldedName (a) == foldedName (b);
}
}
