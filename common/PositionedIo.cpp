#include "common/PositionedIo.h"

#include <cerrno>
#include <unistd.h>

namespace
{
    template <typename Step>
    bool moveAll (size_t size, Step step)
    {
        for (size_t done = 0; done < size; )
        {
            const auto moved = step (done);

            if (moved < 0 && errno == EINTR)
                continue;

            if (moved <= 0)
                return false;

            done += static_cast<size_t> (moved);
        }

        return true;
    }
}

bool readFully (int descriptor, void* into, size_t size, juce::int64 position)
{
    auto* bytes = static_cast<unsigned char*> (into);
    return moveAll (size, [&] (size_t done)
                    { return ::pread (descriptor, bytes + done, size - done, static_cast<off_t> (position) + static_cast<off_t> (done)); });
}

bool writeFully (int descriptor, const void* from, size_t size, juce::int64 position)
{
    const auto* bytes = static_cast<const unsigned char*> (from);
    return moveAll (size, [&] (size_t done)
                    { return ::pwrite (descriptor, bytes + done, size - done, static_cast<off_t> (position) + static_cast<off_t> (done)); });
}
