#include "install/BackgroundFileWriter.h"
#include "common/FileHandle.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>

// The writer behind the early copies: every byte lands where it was sent,
// whether the writes go around the system's cache or fall back through it.
namespace
{
    constexpr juce::int64 chunk = BackgroundFileWriter::chunkBytes;

    struct Write
    {
        juce::int64 position;
        size_t count;
    };

    std::vector<Write> wholeChunksAndATail (int chunks, size_t tail)
    {
        std::vector<Write> writes;

        for (int i = 0; i < chunks; ++i)
            writes.push_back ({ i * chunk, static_cast<size_t> (chunk) });

        if (tail > 0)
            writes.push_back ({ chunks * chunk, tail });

        return writes;
    }
}

TEST (install, theBackgroundWriterPutsEveryByteWhereItWasSent)
{
    const struct { const char* name; std::vector<Write> writes; bool slowly = false; } cases[] {
        { "one byte", { { 0, 1 } } },
        { "a chunk less one byte", { { 0, static_cast<size_t> (chunk - 1) } } },
        { "more chunks than the writer holds, and a tail", wholeChunksAndATail (9, 37) },
        { "whole chunks only", wholeChunksAndATail (3, 0) },
        // The disk refuses a write around the cache off its block grid; the
        // rest then goes through the cache.
        { "a position off the disk's blocks", { { 0, static_cast<size_t> (chunk) }, { chunk + 1, static_cast<size_t> (chunk) }, { 2 * chunk + 1, 4096 } } },
        // Each chunk written before the next comes, as on a slow line: the
        // writer asks the drive to keep its bytes in between.
        { "a slow stream of many chunks", wholeChunksAndATail (70, 5), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::TemporaryFile temporary;
        const auto last = c.writes.back();
        const auto bytes = randomBytes (static_cast<size_t> (last.position) + last.count, 7);

        {
            const FileHandle file (::open (temporary.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            BackgroundFileWriter writer (file.get());

            for (const auto& write : c.writes)
            {
                auto* into = writer.nextChunk();
                ASSERT_NE (into, nullptr);
                std::memcpy (into, bytes.data() + write.position, write.count);
                writer.write (into, write.count, write.position);

                if (c.slowly)
                {
                    ASSERT_TRUE (writer.finish());
                }
            }

            ASSERT_TRUE (writer.finish());
        }

        juce::MemoryBlock written;
        ASSERT_TRUE (temporary.getFile().loadFileAsData (written));
        ASSERT_EQ (written.getSize(), bytes.size());

        // A position off the grid leaves one byte before it unwritten.
        auto expected = bytes;

        for (size_t i = 1; i < c.writes.size(); ++i)
            if (c.writes[i].position > c.writes[i - 1].position + static_cast<juce::int64> (c.writes[i - 1].count))
                expected[static_cast<size_t> (c.writes[i].position) - 1] = 0;

        EXPECT_EQ (std::memcmp (written.getData(), expected.data(), expected.size()), 0);
    }
}

TEST (install, aFailedWriteStopsTheBackgroundWriterAndSaysSo)
{
    const juce::TemporaryFile temporary;
    ASSERT_TRUE (temporary.getFile().create().wasOk());
    const FileHandle readOnly (::open (temporary.getFile().getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));
    BackgroundFileWriter writer (readOnly.get());
    auto chunksHandedOut = 0;

    for (juce::int64 position = 0; chunksHandedOut < 100; position += chunk, ++chunksHandedOut)
    {
        auto* into = writer.nextChunk();

        if (into == nullptr)
            break;

        writer.write (into, 16, position);
    }

    EXPECT_LT (chunksHandedOut, 100);
    EXPECT_FALSE (writer.finish());
    EXPECT_EQ (temporary.getFile().getSize(), 0);
}
