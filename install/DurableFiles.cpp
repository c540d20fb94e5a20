#include "install/DurableFiles.h"
#include "common/WriteAll.h"
#include "platform/Platform.h"
#include "platform/WriteBack.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DurableFiles
{
namespace
{
    std::atomic<bool> syncBundles { true };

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
        const auto synced = Platform::flushToDrive (descriptor);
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

// All the files' writes are started first, so that the disk works on them
// together; then each entry is synced, which mostly finds its data written.
// The sync of the top folder last is what waits for all of it where the
// system tells a sync from a flush of the drive.
bool syncTree (const juce::File& folder)
{
    if (! syncBundles.load())
        return true;

    juce::Array<juce::File> entries;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink())
            entries.add (entry.getFile());

    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
            continue;

        const auto descriptor = openRetrying (entry, O_RDONLY | O_NOFOLLOW);

        if (descriptor >= 0)
        {
            Platform::startWriteBack (descriptor);
            ::close (descriptor);
        }
    }

    auto allSynced = true;

    for (const auto& entry : entries)
    {
        const auto descriptor = openRetrying (entry, O_RDONLY | O_NOFOLLOW);
        allSynced = descriptor >= 0 && ::fsync (descriptor) == 0 && allSynced;

        if (descriptor >= 0)
            ::close (descriptor);
    }

    return syncFolder (folder) && allSynced;
}

void syncBundlesForBenchmark (bool sync)
{
    syncBundles.store (sync);
}

bool rename (const juce::File& from, const juce::File& to)
{
    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return false;

    const auto syncedFrom = syncFolder (from.getParentDirectory());
    return syncFolder (to.getParentDirectory()) && syncedFrom;
}
}
