#pragma once

#include <juce_core/juce_core.h>

/** pread and pwrite run until all `size` bytes have moved, going on after
    a short move and after a signal that interrupted one: either call may
    move fewer bytes than asked. False when the system refused the rest or,
    reading, the file ended first. */
bool readFully (int descriptor, void* into, size_t size, juce::int64 position);
bool writeFully (int descriptor, const void* from, size_t size, juce::int64 position);
