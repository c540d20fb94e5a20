#pragma once

// statfs and the volume flags that the macOS sources read; see ../README.md.
// Linux's own struct statfs, from the header the framework already
// includes here, has the same names where they are read.
#include <sys/vfs.h>

#define MNT_LOCAL 0x00001000
