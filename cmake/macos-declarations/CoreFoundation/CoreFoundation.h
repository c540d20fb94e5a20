#pragma once

// The part of Core Foundation that the macOS sources call; see ../README.md.

#include <cstdint>

extern "C"
{
typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned char Boolean;
typedef uint32_t CFStringEncoding;
typedef double CFTimeInterval;
typedef double CFAbsoluteTime;
typedef int32_t SInt32;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFLocale* CFLocaleRef;
typedef unsigned long CFOptionFlags;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFURL* CFURLRef;
typedef struct __CFError* CFErrorRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFStringRef CFRunLoopMode;

enum { kCFStringEncodingUTF8 = 0x08000100 };
enum { kCFCompareCaseInsensitive = 1 };

typedef enum { kCFStringNormalizationFormD = 0 } CFStringNormalizationForm;

typedef enum { kCFNumberIntType = 9 } CFNumberType;

typedef enum
{
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4
} CFRunLoopRunResult;

typedef struct
{
    CFIndex version;
    void* info;
    void* (*retain) (void* info);
    void (*release) (void* info);
    CFStringRef (*copyDescription) (void* info);
} CFStreamClientContext;

CFStringRef __CFStringMakeConstantString (const char* cStr);
#define CFSTR(cStr) __CFStringMakeConstantString ("" cStr "")

CFTypeRef CFRetain (CFTypeRef cf);
void CFRelease (CFTypeRef cf);
CFTypeID CFGetTypeID (CFTypeRef cf);
Boolean CFEqual (CFTypeRef cf1, CFTypeRef cf2);

CFTypeID CFStringGetTypeID (void);
CFTypeID CFNumberGetTypeID (void);
CFTypeID CFArrayGetTypeID (void);
CFTypeID CFDictionaryGetTypeID (void);
CFTypeID CFURLGetTypeID (void);

CFStringRef CFStringCreateWithCString (CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFMutableStringRef CFStringCreateMutableCopy (CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);
void CFStringNormalize (CFMutableStringRef theString, CFStringNormalizationForm theForm);
void CFStringFold (CFMutableStringRef theString, CFOptionFlags theFlags, CFLocaleRef theLocale);
CFIndex CFStringGetLength (CFStringRef theString);
CFIndex CFStringGetMaximumSizeForEncoding (CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString (CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

const void* CFDictionaryGetValue (CFDictionaryRef theDict, const void* key);
CFIndex CFArrayGetCount (CFArrayRef theArray);
const void* CFArrayGetValueAtIndex (CFArrayRef theArray, CFIndex idx);
Boolean CFNumberGetValue (CFNumberRef number, CFNumberType theType, void* valuePtr);

CFURLRef CFURLCreateWithString (CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);

CFAbsoluteTime CFAbsoluteTimeGetCurrent (void);
CFRunLoopRef CFRunLoopGetCurrent (void);
void CFRunLoopAddSource (CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource (CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopSourceInvalidate (CFRunLoopSourceRef source);
CFRunLoopRunResult CFRunLoopRunInMode (CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopStop (CFRunLoopRef rl);
}
