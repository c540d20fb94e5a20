#include "platform/PlatformDetail.h"

#include <vector>

// Here the system's own tables fold names, through CoreFoundation's C
// interface. Where this file is only compiled, not run, the few declarations
// it uses stand in for the system's header.
#if __has_include(<CoreFoundation/CoreFoundation.h>)
 #include <CoreFoundation/CoreFoundation.h>
#else
extern "C"
{
    using CFIndex = long;
    using CFOptionFlags = unsigned long;
    using CFStringEncoding = unsigned int;
    using Boolean = unsigned char;
    using CFTypeRef = const void*;
    using CFAllocatorRef = const struct __CFAllocator*;
    using CFLocaleRef = const struct __CFLocale*;
    using CFStringRef = const struct __CFString*;
    using CFMutableStringRef = struct __CFString*;

    enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };
    enum : CFOptionFlags { kCFCompareCaseInsensitive = 1 };
    enum CFStringNormalizationForm { kCFStringNormalizationFormD = 0 };

    CFStringRef CFStringCreateWithCString (CFAllocatorRef, const char*, CFStringEncoding);
    CFMutableStringRef CFStringCreateMutableCopy (CFAllocatorRef, CFIndex, CFStringRef);
    void CFStringNormalize (CFMutableStringRef, CFStringNormalizationForm);
    void CFStringFold (CFMutableStringRef, CFOptionFlags, CFLocaleRef);
    CFIndex CFStringGetLength (CFStringRef);
    CFIndex CFStringGetMaximumSizeForEncoding (CFIndex, CFStringEncoding);
    Boolean CFStringGetCString (CFStringRef, char*, CFIndex, CFStringEncoding);
    void CFRelease (CFTypeRef);
}
#endif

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
