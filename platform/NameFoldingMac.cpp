#include "platform/PlatformDetail.h"

#include <CoreFoundation/CoreFoundation.h>
#include <vector>

namespace Platform::detail
{
// Folding can undo a decomposition, so the name is decomposed on both sides
// of it: the canonical caseless match. No locale: a file system's folding is
// the same in every language.
juce::String foldedUnicodeName (const juce::String& name)
{
    const auto original = CFStringCreateWithCString (nullptr, name.toRawUTF8(), kCFStringEncodingUTF8);

    if (original == nullptr)
        return name.toLowerCase();

    const auto text = CFStringCreateMutableCopy (nullptr, 0, original);
    CFRelease (original);

    if (text == nullptr)
        return name.toLowerCase();

    CFStringNormalize (text, kCFStringNormalizationFormD);
    CFStringFold (text, kCFCompareCaseInsensitive, nullptr);
    CFStringNormalize (text, kCFStringNormalizationFormD);

    std::vector<char> utf8 (static_cast<size_t> (CFStringGetMaximumSizeForEncoding (CFStringGetLength (text), kCFStringEncodingUTF8)) + 1);
    const auto converted = CFStringGetCString (text, utf8.data(), static_cast<CFIndex> (utf8.size()), kCFStringEncodingUTF8);
    CFRelease (text);

    return converted ? juce::String::fromUTF8 (utf8.data()) : name.toLowerCase();
}
}
