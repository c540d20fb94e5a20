#pragma once

#include <juce_core/juce_core.h>

/** An open file descriptor that is closed when the handle goes. */
class FileHandle final
{
public:
    FileHandle() = default;
    explicit FileHandle (int descriptor) : fd (descriptor) {}
    ~FileHandle();

    FileHandle (FileHandle&& other) noexcept;
    FileHandle& operator= (FileHandle&& other) noexcept;

    bool isOpen() const   { return fd >= 0; }
    int get() const       { return fd; }

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (FileHandle)
};
