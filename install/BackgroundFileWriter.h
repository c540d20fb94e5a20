#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Writes a file in chunks on a thread of its own, so that whoever fills
    the chunks goes on while the disk works. Where the file system lets it,
    the writes go around the system's cache straight to the disk: a copy
    that nothing reads soon then costs no second copy in memory, and is on
    the disk, bar the final sync, once finish returns. Elsewhere the writes
    go through the cache and are started toward the disk as they pile up.
    While nothing is queued, the drive is asked now and then to keep what it
    has, so that a sync after a slow download has little left to wait for. */
class BackgroundFileWriter final
{
public:
    static constexpr size_t chunkBytes = 1 << 20;

    /** The descriptor stays the caller's and must outlive the writer. */
    explicit BackgroundFileWriter (int descriptor);

    /** Waits for the writes already queued. */
    ~BackgroundFileWriter();

    /** A chunk of chunkBytes to fill, waiting while every chunk is queued;
        nullptr once a write has failed. */
    unsigned char* nextChunk();

    /** Queues the first `count` bytes of a chunk from nextChunk, for
        `position` in the file; positions go up by whole chunks. */
    void write (unsigned char* chunk, size_t count, juce::int64 position);

    /** Waits for every queued write; true when all of them went through. */
    bool finish();

private:
    struct Queued
    {
        unsigned char* chunk = nullptr;
        size_t count = 0;
        juce::int64 position = 0;
    };

    struct FreeAligned
    {
        void operator() (unsigned char* chunk) const { std::free (chunk); }
    };

    void writeQueued();
    bool writeOut (const Queued& queued);
    void goThroughCache();

    const int descriptor;
    bool aroundCache;
    juce::int64 writeBackFrom = 0;   // where the bytes not yet started toward the disk begin
    juce::int64 unflushed = 0;       // bytes written since the drive was last asked to keep them

    std::vector<std::unique_ptr<unsigned char, FreeAligned>> chunks;
    std::vector<unsigned char*> freeChunks;
    std::deque<Queued> queue;
    bool writing = false, failed = false, quitting = false;

    std::mutex lock;
    std::condition_variable changed;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (BackgroundFileWriter)
};
