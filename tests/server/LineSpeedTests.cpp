#include "support/ReferenceServerTest.h"

#include <gtest/gtest.h>

namespace
{
    struct lineSpeed : ReferenceServerTest
    {
        void TearDown() override
        {
            setSpeed (0);
            ReferenceServerTest::TearDown();
        }

        bool setSpeed (juce::int64 bytesPerSecond) const
        {
            return static_cast<bool> (reference->post ("/test/line-speed",
                                                       juce::JSON::parse ("{\"bytesPerSecond\": " + juce::String (bytesPerSecond) + "}"))["ok"]);
        }

        /** The seconds that downloading the file from `from` took, and its bytes. */
        double download (const juce::File& package, juce::int64 from, juce::MemoryBlock& bytes) const
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto stream = juce::URL (reference->url() + "/v1/files/" + package.getFileName()).createInputStream (
                juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                    .withExtraHeaders ("Range: bytes=" + juce::String (from) + "-")
                    .withConnectionTimeoutMs (60000));

            if (stream != nullptr)
                stream->readIntoMemoryBlock (bytes);

            return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        }
    };
}

// Only a lower bound: a busy machine may make any download slower still.
TEST_F (lineSpeed, aDownloadTakesAtLeastWhatTheLineCarriesInTheTimeAndArrivesWhole)
{
    const auto package = reference->packageFile ("GlassOrgan-2.1.0.zip");
    const auto size = package.getSize();
    juce::MemoryBlock expected;
    ASSERT_TRUE (package.loadFileAsData (expected));

    ASSERT_TRUE (setSpeed (size * 2));

    for (const auto from : { juce::int64 (0), size / 2 })
    {
        juce::MemoryBlock bytes;
        const auto seconds = download (package, from, bytes);
        EXPECT_GE (seconds, 0.9 * static_cast<double> (size - from) / static_cast<double> (size * 2)) << "from byte " << from;
        EXPECT_EQ (bytes, juce::MemoryBlock (static_cast<const char*> (expected.getData()) + from, static_cast<size_t> (size - from)))
            << "from byte " << from;
    }
}
