#include "install/GrowingFileSha256.h"
#include "common/FileHandle.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

// The fingerprint that follows a file as a download writes it, cuts it
// short and writes it again.
namespace
{
    constexpr size_t mib = 1 << 20;

    juce::String sha256Of (const std::vector<unsigned char>& bytes)
    {
        Sha256 digest;
        digest.add (bytes.data(), bytes.size());
        return digest.finishAsHex();
    }

    const auto never = [] { return false; };

    /** A file written piece by piece, each declared to the fingerprint as it lands. */
    struct FollowedFile
    {
        FollowedFile() : handle (::open (temporary.getFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_TRUNC, 0600)),
                         fd (handle.get()), fingerprint (fd) {}

        void write (const std::vector<unsigned char>& bytes, size_t from, size_t to)
        {
            for (auto at = from; at < to; at += 64 << 10)
            {
                const auto count = juce::jmin (to - at, size_t (64 << 10));
                ASSERT_EQ (::pwrite (fd, bytes.data() + at, count, static_cast<off_t> (at)), static_cast<ssize_t> (count));
                fingerprint.grewTo (static_cast<juce::int64> (at + count));
            }
        }

        void cut (size_t length)
        {
            fingerprint.cutTo (static_cast<juce::int64> (length));
            ASSERT_EQ (::ftruncate (fd, static_cast<off_t> (length)), 0);
        }

        const juce::TemporaryFile temporary;
        const FileHandle handle;
        const int fd;
        GrowingFileSha256 fingerprint;
    };
}

TEST (growingFileSha256, aCutDropsWhatWasHashedPastItWhereverTheThreadIs)
{
    const auto first = randomBytes (8 * mib, 1);
    const auto second = randomBytes (14 * mib, 2);   // written from the cut on, 6 MiB of it

    const struct { const char* name; size_t cutAt; int pauseMs; } cases[] {
        { "a cut behind the thread, once it has caught up", 3 * mib, 200 },
        { "a cut while it reads", 5 * mib + 1234, 0 },
        { "a cut ahead of the thread", 8 * mib - 1, 0 },
        { "a cut to nothing", 0, 50 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FollowedFile file;
        file.write (first, 0, first.size());
        std::this_thread::sleep_for (std::chrono::milliseconds (c.pauseMs));

        file.cut (c.cutAt);
        file.write (second, c.cutAt, 6 * mib + c.cutAt);

        auto expected = std::vector<unsigned char> (first.begin(), first.begin() + static_cast<long> (c.cutAt));
        expected.insert (expected.end(), second.begin() + static_cast<long> (c.cutAt), second.begin() + static_cast<long> (6 * mib + c.cutAt));
        EXPECT_EQ (file.fingerprint.finishAsHex (static_cast<juce::int64> (expected.size()), never), sha256Of (expected));
    }
}

TEST (growingFileSha256, afterADigestItFollowsTheFileFromNothingAndAStopEndsAWait)
{
    const auto first = randomBytes (3 * mib, 3);
    const auto second = randomBytes (2 * mib + 17, 4);
    FollowedFile file;

    file.write (first, 0, first.size());
    EXPECT_EQ (file.fingerprint.finishAsHex (static_cast<juce::int64> (first.size()), never), sha256Of (first));

    file.cut (0);
    file.write (second, 0, second.size());
    EXPECT_EQ (file.fingerprint.finishAsHex (static_cast<juce::int64> (second.size()), never), sha256Of (second));

    // Bytes that never come are not waited for once told to stop.
    file.write (first, 0, mib);
    const auto start = juce::Time::getMillisecondCounter();
    std::atomic<bool> stop { false };
    std::thread stopper ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (100)); stop = true; });
    EXPECT_EQ (file.fingerprint.finishAsHex (2 * mib, [&] { return stop.load(); }), "");
    stopper.join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
}
