#include "install/DurableFiles.h"
#include "common/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DurableFiles
{
namespace
{
    int openRetrying (const juce::File& file, int flags)
    {
        for (;;)
        {
            const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), flags | O_CLOEXEC, 0644);

            if (descriptor >= 0 || errno != EINTR)
                return descriptor;
        }
    }

    bool syncAndClose (int descriptor)
    {
        const auto synced = ::fsync (descriptor) == 0;
        return ::close (descriptor) == 0 && synced;
    }
}

bool write (const juce::File& file, const juce::String& text)
{
    const auto descriptor = openRetrying (file, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);

    if (descriptor < 0)
        return false;

    const auto* bytes = text.toRawUTF8();
    const auto written = writeAll (descriptor, bytes, std::strlen (bytes));
    return syncAndClose (descriptor) && written && syncFolder (file.getParentDirectory());
}

bool syncFolder (const juce::File& folder)
{
    const auto descriptor = openRetrying (folder, O_RDONLY | O_DIRECTORY);
    return descriptor >= 0 && syncAndClose (descriptor);
}

bool rename (const juce::File& from, const juce::File& to)
{
    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return false;

    const auto syncedFrom = syncFolder (from.getParentDirectory());
    return syncFolder (to.getParentDirectory()) && syncedFrom;
}
}
