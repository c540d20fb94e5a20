#pragma once

#include <cstdint>

namespace Platform
{
    /** Starts writing an open file's data to the disk without waiting for
        it, so that many files' writes are under way at once and a sync that
        follows has little left to wait for: `length` bytes from `offset`, or
        with no length everything from `offset` on. Nothing where the system
        offers no such call. */
    void startWriteBack (int descriptor, std::int64_t offset = 0, std::int64_t length = 0);
}
