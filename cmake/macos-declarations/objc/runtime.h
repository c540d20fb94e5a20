#pragma once

// The Objective-C runtime calls that the macOS sources make from C++; see ../README.md.

extern "C"
{
typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
typedef bool BOOL;

#define YES true
#define NO false

id objc_getClass (const char* name);
SEL sel_registerName (const char* str);
}
