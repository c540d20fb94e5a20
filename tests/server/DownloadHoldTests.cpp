#include "support/ReferenceServerTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    struct downloadHold : ReferenceServerTest
    {
        void TearDown() override
        {
            release();
            ReferenceServerTest::TearDown();
        }

        bool holding() const   { return static_cast<bool> (reference->get ("/test/hold-download")["holding"]); }
        bool release() const   { return static_cast<bool> (reference->post ("/test/release-download", juce::var (new juce::DynamicObject()))["ok"]); }
    };

    /** Waits up to a minute for a condition. */
    bool waitFor (const std::function<bool()>& condition)
    {
        for (const auto giveUp = juce::Time::getMillisecondCounter() + 60000; juce::Time::getMillisecondCounter() < giveUp;
             juce::Thread::sleep (10))
            if (condition())
                return true;

        return condition();
    }
}

TEST_F (downloadHold, aDownloadWaitsAtTheHeldByteUntilReleasedAndThenEndsWhole)
{
    // Whole reads of the stream's buffer reach it exactly.
    constexpr int heldAt = 32 * 4096;
    const auto package = reference->packageFile ("GlassOrgan-2.1.0.zip");
    ASSERT_TRUE (static_cast<bool> (reference->post ("/test/hold-download", juce::JSON::parse ("{\"bytes\": " + juce::String (heldAt) + "}"))["ok"]));
    EXPECT_FALSE (holding()) << "nothing is downloading yet";

    std::atomic<juce::int64> received { 0 };
    juce::MemoryBlock bytes;
    std::thread reader ([&]
    {
        const auto stream = juce::URL (reference->url() + "/v1/files/" + package.getFileName()).createInputStream (
            juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress).withConnectionTimeoutMs (60000));

        for (char buffer[4096]; stream != nullptr;)
        {
            const auto got = stream->read (buffer, sizeof (buffer));

            if (got <= 0)
                break;

            bytes.append (buffer, static_cast<size_t> (got));
            received += got;
        }
    });

    const auto heldThere = waitFor ([&] { return holding() && received == heldAt; });
    EXPECT_TRUE (heldThere) << "received " << received.load();
    EXPECT_TRUE (release());
    reader.join();

    juce::MemoryBlock expected;
    package.loadFileAsData (expected);
    EXPECT_TRUE (bytes == expected) << "the download ends whole after the hold";
    EXPECT_FALSE (holding());
}

TEST_F (downloadHold, aHoldKeptToOneFileLetsTheOthersThrough)
{
    ASSERT_TRUE (static_cast<bool> (reference->post ("/test/hold-download",
                                                     juce::JSON::parse (R"({"bytes": 4096, "file": "TidalDelay-1.4.2.zip"})"))["ok"]));

    juce::MemoryBlock bytes, expected;
    const auto package = reference->packageFile ("GlassOrgan-2.1.0.zip");
    ASSERT_TRUE (juce::URL (reference->url() + "/v1/files/" + package.getFileName()).readEntireBinaryStream (bytes));
    package.loadFileAsData (expected);
    EXPECT_TRUE (bytes == expected);
    EXPECT_FALSE (holding());
}
