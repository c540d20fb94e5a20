#include "common/FileHandle.h"

#include <unistd.h>

FileHandle::~FileHandle()
{
    if (fd >= 0)
        ::close (fd);
}

FileHandle::FileHandle (FileHandle&& other) noexcept
    : fd (std::exchange (other.fd, -1))
{
}

FileHandle& FileHandle::operator= (FileHandle&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);

        fd = std::exchange (other.fd, -1);
    }

    return *this;
}
