#include "install/PackageDownload.h"
#include "support/ReferenceServerTest.h"

#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Downloads from the reference server, with the faults of a real line.
namespace
{
    const juce::String packageName { "GlassOrgan-2.1.0.zip" };

    juce::String sha256Of (const juce::File& file)
    {
        juce::ChildProcess tool;
        tool.start (juce::StringArray { "sha256sum", file.getFullPathName() });
        return tool.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }

    // Short pauses, so that the tests of giving up do not wait for a real line.
    constexpr PackageDownload::Retries quickRetries { 3, 20, 5000 };

    class packageDownload : public ReferenceServerTest
    {
    protected:
        void SetUp() override
        {
            ReferenceServerTest::SetUp();
            package = reference->packageFile (packageName);
            ASSERT_GT (package.getSize(), 2'000'000);
            fingerprint = sha256Of (package);
            target = juce::File::createTempFile (".part");
        }

        void TearDown() override
        {
            target.deleteFile();
            ReferenceServerTest::TearDown();
        }

        static bool setFault (const juce::String& name, juce::int64 cutAt = -1, bool once = false)
        {
            return reference->setDownloadFault (name, cutAt, once);
        }

        juce::String url (const juce::String& name = packageName) const
        {
            return reference->url() + "/v1/files/" + name;
        }

        /** Fills the file with what an earlier job would have kept. */
        void keep (const juce::MemoryBlock& bytes) const
        {
            ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        juce::MemoryBlock packageBytes (size_t count) const
        {
            juce::MemoryBlock bytes;
            package.loadFileAsData (bytes);
            bytes.setSize (juce::jmin (count, bytes.getSize()));
            return bytes;
        }

        struct Outcome
        {
            juce::Result result = juce::Result::ok();
            std::vector<juce::int64> received;

            bool startedAgain() const
            {
                return std::adjacent_find (received.begin(), received.end(), std::greater<>()) != received.end();
            }
        };

        Outcome run (PackageDownload& download) const
        {
            Outcome outcome;
            download.onProgress = [&outcome] (juce::int64 received, juce::int64) { outcome.received.push_back (received); };

            const auto fd = ::open (target.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
            outcome.result = download.saveTo (fd);
            ::close (fd);
            return outcome;
        }

        Outcome run (juce::int64 size = 0, const juce::String& name = packageName) const
        {
            PackageDownload download (url (name), fingerprint, size == 0 ? package.getSize() : size, quickRetries);
            return run (download);
        }

        void expectWholePackage (const Outcome& outcome) const
        {
            EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
            EXPECT_TRUE (target.hasIdenticalContentTo (package));
        }

        juce::File package, target;
        juce::String fingerprint;
    };
}

TEST_F (packageDownload, aLineThatDropsOnceGoesOnFromWhereItStopped)
{
    const struct { const char* name; const char* fault; bool startsAgain; } cases[] {
        { "a plain download", "", false },
        { "a cut, then the rest", "cut-download", false },
        { "a cut, then a server that ignores the range", "ignore-ranges", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        target.deleteFile();
        ASSERT_TRUE (setFault (c.fault, 1'000'000, true));

        const auto outcome = run();

        expectWholePackage (outcome);
        EXPECT_EQ (outcome.startedAgain(), c.startsAgain);
        EXPECT_EQ (outcome.received.back(), package.getSize());
    }
}

TEST_F (packageDownload, aLineThatDropsEveryTimeEndsAfterAFewTries)
{
    ASSERT_TRUE (setFault ("cut-download", 1'000'000));

    const auto start = juce::Time::getMillisecondCounter();
    const auto outcome = run();

    EXPECT_EQ (outcome.result.getErrorMessage(), "The download was interrupted.");
    EXPECT_EQ (target.getSize(), 1'000'000) << "what came is kept for the next job";
    // Three more tries after the one that brought bytes, the last two after
    // pauses of 20 and 40 ms.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 60u);
}

TEST_F (packageDownload, failuresEndWithTheMessageForTheUser)
{
    const struct { const char* fault; juce::String url; const char* expected; } cases[] {
        { "", url ("NoSuchFile.zip"), "The download server refused (error 404)." },
        { "html-status", url(), "The download server refused (error 502)." },
        { "tampered-download", url(), "The download didn't match its fingerprint (damaged or tampered with). Nothing was installed." },
        { "", "http://127.0.0.1:1/v1/files/x.zip", "Couldn't reach the download server. Check your internet connection." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        target.deleteFile();
        ASSERT_TRUE (setFault (c.fault));

        PackageDownload download (c.url, fingerprint, package.getSize(), quickRetries);
        EXPECT_EQ (run (download).result.getErrorMessage(), c.expected);
    }
}

TEST_F (packageDownload, keptBytesAreUsedOnlyWhenTheyCanBeThePackage)
{
    const auto half = static_cast<size_t> (package.getSize() / 2);

    juce::MemoryBlock wrongHalf (half);
    wrongHalf.fillWith (0x5a);

    juce::MemoryBlock tooLong (static_cast<size_t> (package.getSize()) + 10);
    tooLong.fillWith (0x5a);

    const struct { const char* name; juce::MemoryBlock kept; const char* fault; juce::int64 size; bool goesOn; } cases[] {
        { "the first half", packageBytes (half), "", 0, true },
        { "the whole package", packageBytes (~size_t()), "", 0, true },
        { "bytes of something else", wrongHalf, "", 0, false },
        { "more than the package's size", tooLong, "", 0, false },
        { "more than the server has, size unknown", tooLong, "", -1, false },
        { "the first half, from a server that ignores ranges", packageBytes (half), "ignore-ranges", 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        keep (c.kept);
        ASSERT_TRUE (setFault (c.fault));

        const auto outcome = run (c.size);

        expectWholePackage (outcome);

        const auto firstAfterKept = outcome.received.empty() || outcome.received.front() > static_cast<juce::int64> (half);

        if (c.goesOn)
            EXPECT_TRUE (firstAfterKept && ! outcome.startedAgain());
        else
            EXPECT_TRUE (! firstAfterKept || outcome.startedAgain());
    }
}

TEST_F (packageDownload, aStopEndsTheDownloadAtOnceAndKeepsWhatCame)
{
    const struct { const char* name; const char* fault; juce::int64 cutAt; PackageDownload::Retries retries; } cases[] {
        { "while bytes arrive", "slow-download", -1, quickRetries },
        { "while it pauses before another try", "cut-download", 500'000, { 3, 60'000, 120'000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        target.deleteFile();
        ASSERT_TRUE (setFault (c.fault, c.cutAt));

        PackageDownload download (url(), fingerprint, package.getSize(), c.retries);
        std::atomic<juce::int64> received { 0 };
        std::atomic<juce::uint32> stoppedAt { 0 };

        std::thread stopper ([&]
        {
            while (received.load() < 200'000)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            stoppedAt = juce::Time::getMillisecondCounter();
            download.stop();
        });

        download.onProgress = [&] (juce::int64 count, juce::int64) { received = count; };
        const auto fd = ::open (target.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
        const auto result = download.saveTo (fd);
        const auto endedAt = juce::Time::getMillisecondCounter();
        ::close (fd);
        stopper.join();

        EXPECT_EQ (result.getErrorMessage(), "Cancelled.");
        EXPECT_LT (endedAt - stoppedAt, 500u);
        EXPECT_EQ (target.getSize(), received.load());
        EXPECT_LT (received.load(), package.getSize());
    }
}
