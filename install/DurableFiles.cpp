#include "install/DurableFiles.h"
#include "common/WriteAll.h"
#include "platform/Platform.h"
#include "platform/WriteBack.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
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

    std::mutex testFlushLock;
    std::function<bool (int)> testFlush;

    std::function<bool (int)> fileSystemFlush()
    {
        const std::lock_guard<std::mutex> guard (testFlushLock);
        return testFlush ? testFlush : Platform::flushFileSystem;
    }

    // Each entry's changes handed to the file system, for a flush that
    // reaches only those; the work grows with the files, so a stop is
    // looked for between them.
    TreeSync syncEntries (const juce::File& folder, const std::function<bool()>& shouldStop)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            if (shouldStop())
                return TreeSync::stopped;

            if (entry.getFile().isSymbolicLink())
                continue;

            const auto descriptor = openRetrying (entry.getFile(), O_RDONLY | O_NOFOLLOW);
            const auto synced = descriptor >= 0 && ::fsync (descriptor) == 0;

            if (descriptor >= 0)
                ::close (descriptor);

            if (! synced)
                return TreeSync::failed;
        }

        return TreeSync::synced;
    }

    // The flush runs on a thread of its own, which owns the descriptor, so
    // that a stop ends the wait at once: the system cannot cut a flush
    // short, and one left to finish with nobody waiting harms nothing.
    TreeSync flushWatching (int descriptor, const std::function<bool()>& shouldStop)
    {
        auto done = std::make_shared<std::promise<bool>>();
        auto flushed = done->get_future();
        auto run = [done, descriptor, call = fileSystemFlush()]
        {
            const auto ok = call (descriptor);
            ::close (descriptor);
            done->set_value (ok);
        };

        try
        {
            std::thread (run).detach();
        }
        catch (const std::system_error&)
        {
            run();
        }

        constexpr std::chrono::milliseconds stopLook { 10 };

        while (flushed.wait_for (stopLook) != std::future_status::ready)
            if (shouldStop())
                return TreeSync::stopped;

        return flushed.get() ? TreeSync::synced : TreeSync::failed;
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

TreeSync syncTree (const juce::File& folder, const std::function<bool()>& shouldStop)
{
    if (! syncBundles.load())
        return TreeSync::synced;

    if (Platform::flushReachesOnlySyncedFiles())
        if (const auto entries = syncEntries (folder, shouldStop); entries != TreeSync::synced)
            return entries;

    if (shouldStop())
        return TreeSync::stopped;

    const auto descriptor = openRetrying (folder, O_RDONLY | O_DIRECTORY);
    return descriptor >= 0 ? flushWatching (descriptor, shouldStop) : TreeSync::failed;
}

void useFileSystemFlushForTesting (std::function<bool (int descriptor)> flush)
{
    const std::lock_guard<std::mutex> guard (testFlushLock);
    testFlush = std::move (flush);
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
