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

    /** Reads a package of the server's shop from a byte on, on a thread of its own. */
    struct Download
    {
        Download (const juce::String& url, juce::int64 from)
            : reader ([this, url, from]
              {
                  const auto stream = juce::URL (url).createInputStream (
                      juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                          .withExtraHeaders (from > 0 ? "Range: bytes=" + juce::String (from) + "-" : juce::String())
                          .withConnectionTimeoutMs (60000));

                  for (char buffer[4096]; stream != nullptr;)
                  {
                      const auto got = stream->read (buffer, sizeof (buffer));

                      if (got <= 0)
                          break;

                      bytes.append (buffer, static_cast<size_t> (got));
                      received += got;
                  }

                  ended = true;
              })
        {
        }

        ~Download()   { finish(); }

        void finish()
        {
            if (reader.joinable())
                reader.join();
        }

        juce::MemoryBlock bytes;
        std::atomic<juce::int64> received { 0 };
        std::atomic<bool> ended { false };
        std::thread reader;
    };

    juce::MemoryBlock fileFrom (const juce::File& file, juce::int64 from)
    {
        juce::MemoryBlock whole;
        file.loadFileAsData (whole);
        return { static_cast<const char*> (whole.getData()) + from, whole.getSize() - static_cast<size_t> (from) };
    }
}

TEST_F (downloadHold, aDownloadWaitsAtTheHeldByteUntilReleasedAndThenEndsWhole)
{
    // Whole reads of the stream's buffer reach it exactly.
    constexpr int heldAt = 32 * 4096;
    const auto package = reference->packageFile ("GlassOrgan-2.1.0.zip");
    ASSERT_TRUE (static_cast<bool> (reference->post ("/test/hold-download", juce::JSON::parse ("{\"bytes\": " + juce::String (heldAt) + "}"))["ok"]));
    EXPECT_FALSE (holding()) << "nothing is downloading yet";

    Download download (reference->url() + "/v1/files/" + package.getFileName(), 0);

    const auto heldThere = waitFor ([&] { return holding() && download.received == heldAt; });
    EXPECT_TRUE (heldThere) << "received " << download.received.load();
    EXPECT_TRUE (release());
    download.finish();

    EXPECT_TRUE (download.bytes == fileFrom (package, 0)) << "the download ends whole after the hold";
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

// A drip keeps a download going slowly for as long as a test looks at it:
// it never ends while the fault lasts, and ends whole when it is lifted.
TEST_F (downloadHold, aDripStopsShortOfTheLastByteUntilTheFaultEndsAndThenEndsWhole)
{
    const auto package = reference->packageFile ("GlassOrgan-2.1.0.zip");
    // Whole reads of the stream's buffer reach the last byte exactly.
    const auto from = package.getSize() - 3 * 4096 - 1;
    ASSERT_TRUE (reference->setFault ("held-drip"));

    Download download (reference->url() + "/v1/files/" + package.getFileName(), from);

    const auto allButTheLastByte = package.getSize() - from - 1;
    EXPECT_TRUE (waitFor ([&] { return download.received == allButTheLastByte; })) << "received " << download.received.load();
    juce::Thread::sleep (300);
    EXPECT_EQ (download.received.load(), allButTheLastByte);
    EXPECT_FALSE (download.ended.load());

    ASSERT_TRUE (reference->setFault (""));
    download.finish();
    EXPECT_TRUE (download.bytes == fileFrom (package, from));
}
