#pragma once

// Declared as Apple's header declares it: callers cast it to the method's type.

#include <objc/runtime.h>

extern "C" void objc_msgSend (void);
