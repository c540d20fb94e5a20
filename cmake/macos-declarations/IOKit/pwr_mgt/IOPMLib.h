#pragma once

// The power assertions that the macOS sources take; see ../../README.md.

#include <CoreFoundation/CoreFoundation.h>

extern "C"
{
typedef int kern_return_t;
typedef kern_return_t IOReturn;
typedef uint32_t IOPMAssertionID;
typedef uint32_t IOPMAssertionLevel;

enum { kIOReturnSuccess = 0 };
enum { kIOPMNullAssertionID = 0 };
enum { kIOPMAssertionLevelOff = 0, kIOPMAssertionLevelOn = 255 };

#define kIOPMAssertionTypePreventUserIdleSystemSleep CFSTR ("PreventUserIdleSystemSleep")

IOReturn IOPMAssertionCreateWithName (CFStringRef AssertionType, IOPMAssertionLevel AssertionLevel,
                                      CFStringRef AssertionName, IOPMAssertionID* AssertionID);
IOReturn IOPMAssertionRelease (IOPMAssertionID AssertionID);
}
