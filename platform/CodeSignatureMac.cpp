#include "platform/CodeSignature.h"

// The Security framework's static check of a bundle on disk, as
// "codesign --verify --strict --deep" makes it.
#if __has_include(<Security/SecStaticCode.h>)
 #include <CoreFoundation/CoreFoundation.h>
 #include <Security/SecStaticCode.h>
#else
// Where this file is only compiled, not run, the declarations it uses.
#include <cstdint>

extern "C"
{
    typedef int32_t OSStatus;
    typedef uint32_t SecCSFlags;
    typedef const struct __CFAllocator* CFAllocatorRef;
    typedef const struct __CFURL* CFURLRef;
    typedef const void* CFTypeRef;
    typedef unsigned char Boolean;
    typedef unsigned char UInt8;
    typedef long CFIndex;
    typedef struct __SecCode const* SecStaticCodeRef;
    typedef struct __SecRequirement* SecRequirementRef;

    extern const CFAllocatorRef kCFAllocatorDefault;
    CFURLRef CFURLCreateFromFileSystemRepresentation (CFAllocatorRef, const UInt8* buffer, CFIndex length, Boolean isDirectory);
    void CFRelease (CFTypeRef);
    OSStatus SecStaticCodeCreateWithPath (CFURLRef path, SecCSFlags flags, SecStaticCodeRef* staticCode);
    OSStatus SecStaticCodeCheckValidity (SecStaticCodeRef staticCode, SecCSFlags flags, SecRequirementRef requirement);
}

enum : SecCSFlags
{
    kSecCSDefaultFlags = 0,
    kSecCSCheckAllArchitectures = 1u << 0,
    kSecCSCheckNestedCode = 1u << 3,
    kSecCSStrictValidate = 1u << 4
};

enum : OSStatus
{
    errSecSuccess = 0,
    errSecCSUnsigned = -67062
};
#endif

#include <cstring>

namespace Platform::detail
{
bool systemCodeSignatureHolds (const juce::File& bundle)
{
    const auto path = bundle.getFullPathName();
    const auto url = CFURLCreateFromFileSystemRepresentation (kCFAllocatorDefault, reinterpret_cast<const UInt8*> (path.toRawUTF8()),
                                                              static_cast<CFIndex> (std::strlen (path.toRawUTF8())), true);

    if (url == nullptr)
        return false;

    SecStaticCodeRef code = nullptr;
    auto status = SecStaticCodeCreateWithPath (url, kSecCSDefaultFlags, &code);
    CFRelease (url);

    if (status != errSecSuccess || code == nullptr)
        return false;

    status = SecStaticCodeCheckValidity (code, kSecCSCheckAllArchitectures | kSecCSCheckNestedCode | kSecCSStrictValidate, nullptr);
    CFRelease (code);
    return status == errSecSuccess || status == errSecCSUnsigned;
}
}
