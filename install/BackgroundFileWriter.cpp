#include "install/BackgroundFileWriter.h"
#include "common/PositionedIo.h"
#include "platform/WriteBack.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>

namespace
{
    // Enough for the filling and the writing to go on side by side while
    // the disk's pace varies.
    constexpr int chunkCount = 4;

    // Writes through the cache start on their way to the disk every few
    // chunks, so that the sync after the install finds little left to write.
    constexpr juce::int64 writeBackBytes = juce::int64 (8) << 20;

    // Written bytes reach the drive's cache first. Whenever nothing waits to
    // be written (a line slower than the disk), the drive is asked to keep
    // what it has every so many bytes, so that the sync after the install
    // finds almost nothing left.
    constexpr juce::int64 flushBytes = juce::int64 (64) << 20;

    static_assert (BackgroundFileWriter::chunkBytes % Platform::cacheBypassAlignment == 0);
    static_assert (writeBackBytes % BackgroundFileWriter::chunkBytes == 0);
}

BackgroundFileWriter::BackgroundFileWriter (int fileDescriptor)
    : descriptor (fileDescriptor), aroundCache (Platform::writeAroundCache (fileDescriptor))
{
    for (int i = 0; i < chunkCount; ++i)
        if (auto* chunk = static_cast<unsigned char*> (std::aligned_alloc (Platform::cacheBypassAlignment, chunkBytes)))
        {
            chunks.emplace_back (chunk);
            freeChunks.push_back (chunk);
        }

    failed = chunks.empty();
    worker = std::thread ([this] { writeQueued(); });
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    finish();

    {
        const std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }

    changed.notify_all();
    worker.join();
    Platform::writeThroughCache (descriptor);
}

unsigned char* BackgroundFileWriter::nextChunk()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return failed || ! freeChunks.empty(); });

    if (failed)
        return nullptr;

    auto* chunk = freeChunks.back();
    freeChunks.pop_back();
    return chunk;
}

void BackgroundFileWriter::write (unsigned char* chunk, size_t count, juce::int64 position)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        queue.push_back ({ chunk, count, position });
    }

    changed.notify_all();
}

bool BackgroundFileWriter::finish()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return queue.empty() && ! writing; });
    Platform::startWriteBack (descriptor, writeBackFrom);
    return ! failed;
}

void BackgroundFileWriter::writeQueued()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return quitting || ! queue.empty(); });

        if (queue.empty())
            return;

        const auto queued = queue.front();
        const auto skip = failed;
        queue.pop_front();
        writing = true;
        guard.unlock();

        const auto written = skip || writeOut (queued);

        guard.lock();
        failed = failed || ! written;
        freeChunks.push_back (queued.chunk);
        unflushed += static_cast<juce::int64> (queued.count);
        changed.notify_all();

        if (queue.empty() && unflushed >= flushBytes)
        {
            unflushed = 0;
            guard.unlock();
            Platform::flushToDrive (descriptor);
            guard.lock();
        }

        writing = false;
        changed.notify_all();
    }
}

// A file system may refuse writes around the cache only when they come (and
// an end that is no whole block never goes around it); from then on the
// writes go through the cache.
bool BackgroundFileWriter::writeOut (const Queued& queued)
{
    if (aroundCache && queued.count % Platform::cacheBypassAlignment != 0)
        goThroughCache();

    auto written = writeFully (descriptor, queued.chunk, queued.count, queued.position);

    if (! written && aroundCache && errno == EINVAL)
    {
        goThroughCache();
        written = writeFully (descriptor, queued.chunk, queued.count, queued.position);
    }

    const auto end = queued.position + static_cast<juce::int64> (queued.count);

    if (written && ! aroundCache && end - writeBackFrom >= writeBackBytes)
    {
        Platform::startWriteBack (descriptor, writeBackFrom, end - writeBackFrom);
        writeBackFrom = end;
    }

    return written;
}

void BackgroundFileWriter::goThroughCache()
{
    Platform::writeThroughCache (descriptor);
    aroundCache = false;
}
