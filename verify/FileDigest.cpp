#include "verify/FileDigest.h"
#include "common/FileHandle.h"
#include "install/Sha256.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr size_t chunkBytes = 1 << 20;
}

std::optional<juce::String> fileDigest (const juce::File& file, const std::function<void (juce::int64)>& onRead,
                                        const std::function<bool()>& shouldStop)
{
    // Without waiting: a named pipe put where a file was would otherwise
    // hold the open until someone writes to it.
    const FileHandle handle (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));

    if (! handle.isOpen())
        return std::nullopt;

    thread_local std::vector<unsigned char> buffer (chunkBytes);
    Sha256 digest;

    for (;;)
    {
        if (shouldStop && shouldStop())
            return std::nullopt;

        const auto got = ::read (handle.get(), buffer.data(), buffer.size());

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::nullopt;

        if (got == 0)
            return digest.finishAsHex();

        digest.add (buffer.data(), static_cast<size_t> (got));

        if (onRead)
            onRead (got);
    }
}
