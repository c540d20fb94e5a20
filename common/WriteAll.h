#pragma once

#include <cstddef>

/** Writes all the bytes to an open file descriptor, going on after a short
    write and after a signal that interrupted one. False when the system
    refused the rest. */
bool writeAll (int descriptor, const char* bytes, std::size_t size);
