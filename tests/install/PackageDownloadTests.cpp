#include "install/PackageDownload.h"
#include "install/PackageDownloadOptions.h"
#include "install/PackageDownloadRedirect.h"
#include "platform/Platform.h"
#include "support/ReferenceServerTest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

    // And short limits, for the servers that stall or trickle.
    constexpr PackageDownload::Retries quickLimits { 3, 20, 2000, 1000, 300, 100, 16 * 1024 };

    /** A TLS server on loopback whose certificate no authority signed, as
        openssl s_server serves one. */
    class SelfSignedServer final
    {
    public:
        explicit SelfSignedServer (const juce::File& folder) : port (freePort())
        {
            const auto key = folder.getChildFile ("key.pem").getFullPathName();
            const auto certificate = folder.getChildFile ("certificate.pem").getFullPathName();
            juce::ChildProcess make;
            make.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                            "-nodes", "-keyout", key, "-out", certificate, "-subj", "/CN=127.0.0.1", "-days", "1" });
            make.readAllProcessOutput();
            server.start (juce::StringArray { "openssl", "s_server", "-accept", "127.0.0.1:" + juce::String (port),
                                              "-cert", certificate, "-key", key, "-www" });
        }

        ~SelfSignedServer() { server.kill(); }

        bool isListening() const
        {
            for (int tries = 0; tries < 100; ++tries, juce::Thread::sleep (100))
                if (accepts())
                    return true;

            return false;
        }

        juce::String url() const { return "https://127.0.0.1:" + juce::String (port) + "/GlassOrgan.zip"; }

    private:
        static sockaddr_in loopback (int portNumber)
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons (static_cast<uint16_t> (portNumber));
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            return address;
        }

        static int freePort()
        {
            const auto fd = ::socket (AF_INET, SOCK_STREAM, 0);
            auto address = loopback (0);
            socklen_t length = sizeof (address);
            ::bind (fd, reinterpret_cast<sockaddr*> (&address), length);
            ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
            ::close (fd);
            return ntohs (address.sin_port);
        }

        bool accepts() const
        {
            const auto fd = ::socket (AF_INET, SOCK_STREAM, 0);
            const auto address = loopback (port);
            const auto connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
            ::close (fd);
            return connected;
        }

        const int port;
        juce::ChildProcess server;
    };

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

        static bool setFault (const juce::String& name, juce::int64 bytes, int status, const juce::String& body, bool once)
        {
            auto* fault = new juce::DynamicObject();
            fault->setProperty ("fault", name);
            fault->setProperty ("bytes", bytes);
            fault->setProperty ("status", status);
            fault->setProperty ("body", body);
            fault->setProperty ("once", once);
            return static_cast<bool> (reference->post ("/test/fault", juce::var (fault))["ok"]);
        }

        /** Package requests the server has had since the last call. */
        static int packageRequests()
        {
            return static_cast<int> (reference->get ("/test/package-requests")["count"]);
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
    // A server that ignores the range sends what the file holds again; it
    // is checked against it, not written over it.
    const struct { const char* name; const char* fault; } cases[] {
        { "a plain download", "" },
        { "a cut, then the rest", "cut-download" },
        { "a cut, then a server that ignores the range", "ignore-ranges" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        target.deleteFile();
        ASSERT_TRUE (setFault (c.fault, 1'000'000, true));

        const auto outcome = run();

        expectWholePackage (outcome);
        EXPECT_FALSE (outcome.startedAgain());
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
    const auto folder = target.getSiblingFile ("tls-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const SelfSignedServer selfSigned (folder);
    ASSERT_TRUE (selfSigned.isListening());

    const struct { const char* fault; juce::String url; const char* expected; } cases[] {
        { "", url ("NoSuchFile.zip"), "The download server refused (error 404)." },
        { "html-status", url(), "The download server is busy (error 502). Try again in a while." },
        { "tampered-download", url(), "The download didn't match its fingerprint (damaged or tampered with). Nothing was installed." },
        { "", "http://127.0.0.1:1/v1/files/x.zip", "Couldn't reach the download server. Check your internet connection." },
        { "", selfSigned.url(), "The download server's certificate is self-signed: no trusted authority vouches for it. "
                                "The connection isn't private, so nothing was downloaded." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        target.deleteFile();
        ASSERT_TRUE (setFault (c.fault));

        PackageDownload download (c.url, fingerprint, package.getSize(), quickRetries);
        EXPECT_EQ (run (download).result.getErrorMessage(), c.expected);
    }

    folder.deleteRecursively();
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
        { "the first half, from a server that ignores ranges", packageBytes (half), "ignore-ranges", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        keep (c.kept);
        ASSERT_TRUE (setFault (c.fault));

        const auto outcome = run (c.size);

        expectWholePackage (outcome);

        const auto firstAfterKept = outcome.received.empty() || outcome.received.front() >= static_cast<juce::int64> (half);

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

// Choosing the proxy can mean fetching and running the network's
// configuration file, which may hang; a stop ends that wait too, before any
// request is made.
TEST_F (packageDownload, aStopEndsTheWaitForTheSystemsChoiceOfProxy)
{
    packageRequests();
    std::atomic<bool> asked { false }, sawTheStop { false };

    Platform::useProxyChoiceForTesting ([&] (const juce::String&, const std::function<bool()>& stopRequested)
    {
        asked = true;

        for (const auto giveUp = juce::Time::getMillisecondCounter() + 20'000;
             ! stopRequested() && juce::Time::getMillisecondCounter() < giveUp;)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        sawTheStop = stopRequested();
        return juce::String();
    });

    PackageDownload download (url(), fingerprint, package.getSize(), quickRetries);
    std::thread stopper ([&]
    {
        while (! asked)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        download.stop();
    });

    const auto outcome = run (download);
    stopper.join();
    Platform::useProxyChoiceForTesting ({});

    EXPECT_EQ (outcome.result.getErrorMessage(), "Cancelled.");
    EXPECT_TRUE (sawTheStop);
    EXPECT_EQ (packageRequests(), 0);
}

TEST_F (packageDownload, faultsOfRealServersEndInAnInstallOrAPlainMessage)
{
    const auto size = package.getSize();
    const auto mib = juce::int64 (1) << 20;
    const auto half = size / 2;
    const auto mostOf = size * 9 / 10;
    const auto ok = "";
    const auto interruptedText = "The download was interrupted.";
    const auto whole = -1, unchanged = -2, unchecked = -3;

    const struct
    {
        const char* name;
        const char* fault;
        juce::int64 bytes;
        int status;
        juce::String body;
        bool once;
        juce::int64 kept;       // bytes of the package kept before
        const char* expected;   // the message, or ok
        int requests;           // package requests made, or unchecked
        juce::int64 keptAfter;  // bytes left in the file: whole, unchanged or a count
    } cases[] {
        { "a length 1,000 bytes too long", "long-length", -1, 200, {}, false, 0, ok, 1, whole },
        { "a chunked body without its last chunk", "chunked-no-end", -1, 200, {}, false, 0, ok, 1, whole },
        { "the package followed by endless junk", "package-then-junk", -1, 200, {}, false, 0, ok, 1, whole },
        { "endless junk", "junk-body", -1, 200, {}, false, 0, "The download server sent more than the package holds.", 1, 0 },
        { "a 206 that starts early, over half", "early-206", -1, 200, {}, false, half, ok, 2, whole },
        { "a 206 to a request without a range", "206-without-range", -1, 200, {}, false, 0,
          "The download server sent the wrong part of the package.", 3, 0 },
        { "a captive portal's page over most of it", "portal-page", -1, 200, {}, false, mostOf,
          "The download server sent a web page instead of the package. If this network asks you to log in, do that in a web browser first.",
          3, unchanged },
        { "answers of at most 1 MiB", "short-answers", mib, 200, {}, false, 0, ok, static_cast<int> ((size + mib - 1) / mib), whole },
        { "a 200 announcing half", "short-answers", size - half, 200, {}, false, 0, ok, 2, whole },
        { "a server with less than was kept", "short-file", half, 200, {}, false, mostOf, interruptedText, 3, 0 },
        { "a stall after half", "stall", half, 200, {}, false, 0, interruptedText, unchecked, half },
        { "a trickle after half", "trickle", half, 200, {}, false, 0, interruptedText, unchecked, unchecked },
        { "one 500", "download-status", -1, 500, {}, true, 0, ok, 2, whole },
        { "a 503 over kept bytes", "download-status", -1, 503, {}, true, half, ok, 2, whole },
        { "a 429 asking for a pause", "download-status", -1, 429, "1", true, 0, ok, 2, whole },
        { "a 503 every time", "download-status", -1, 503, {}, false, half,
          "The download server is busy (error 503). Try again in a while.", 3, unchanged },
        { "a proxy that wants a password", "proxy-password", -1, 200, {}, false, 0,
          "The network's proxy server asks for a password (error 407), which downloads can't give. "
          "Check the proxy settings, or use a network without that proxy.", 1, 0 },
        { "a redirect", "redirect-to", -1, 200, url() + "?redirected=1", false, 0, ok, 2, whole },
        { "a redirect loop", "redirect-loop", -1, 200, {}, false, 0, "The download failed: too many redirects.", 6, 0 },
        { "a redirect to ftp", "redirect-to", -1, 200, "ftp://127.0.0.1/GlassOrgan.zip", false, 0,
          "The download failed: a redirect to an address that isn't http or https.", 1, 0 },
        { "a redirect to a file", "redirect-to", -1, 200, "file:///etc/hostname", false, 0,
          "The download failed: a redirect to an address that isn't http or https.", 1, 0 },
        { "a compressed body never asked for", "gzip-body", -1, 200, {}, false, 0,
          "The download failed: the server sent the package compressed (gzip), which wasn't asked for.", 1, 0 },
        { "a server that cuts every answer after 4.6 KB", "cut-every-answer", 4600, 200, {}, false, 0,
          interruptedText, 3, 3 * 4600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        keep (packageBytes (static_cast<size_t> (c.kept)));
        ASSERT_TRUE (setFault (c.fault, c.bytes, c.status, c.body, c.once));
        packageRequests();

        PackageDownload download (url(), fingerprint, size, quickLimits);
        const auto outcome = run (download);

        EXPECT_EQ (outcome.result.getErrorMessage(), c.expected);

        if (c.requests != unchecked)
        {
            EXPECT_EQ (packageRequests(), c.requests);
        }

        if (c.keptAfter == whole)
            EXPECT_TRUE (target.hasIdenticalContentTo (package));
        else if (c.keptAfter == unchanged)
            EXPECT_EQ (target.getSize(), c.kept);
        else if (c.keptAfter != unchecked)
            EXPECT_EQ (target.getSize(), c.keptAfter);

        // Kept bytes that are the package's are never fetched again.
        if (c.kept > 0 && *c.expected == 0)
            EXPECT_FALSE (outcome.startedAgain() || (! outcome.received.empty() && outcome.received.front() < c.kept));
    }
}

TEST_F (packageDownload, aServersPauseIsWaitedForUpToTheLimit)
{
    auto retries = quickRetries;
    retries.longestPauseMs = 400;
    ASSERT_TRUE (setFault ("download-status", -1, 503, "3600", true));

    const auto start = juce::Time::getMillisecondCounter();
    PackageDownload download (url(), fingerprint, package.getSize(), retries);
    const auto outcome = run (download);

    expectWholePackage (outcome);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 400u);
}

// Pauses that carry the download past the time allowed without progress:
// the server was busy all along, and the download says so.
TEST_F (packageDownload, aServerThatStaysBusyPastTheLimitIsSaidToBeBusy)
{
    auto retries = quickRetries;
    retries.longestPauseMs = 600;
    retries.giveUpAfterMs = 1000;
    ASSERT_TRUE (setFault ("download-status", -1, 503, "3600", false));

    PackageDownload download (url(), fingerprint, package.getSize(), retries);
    EXPECT_EQ (run (download).result.getErrorMessage(), "The download server is busy (error 503). Try again in a while.");
}

// Each try gets 17 KB at once, past the progress rule of a single try, and
// then nothing for longer than a try waits for a byte: only the rate across
// tries shows that the package would take for ever.
TEST_F (packageDownload, aDripThatKeepsEveryTryAliveEndsByItsRateAcrossTries)
{
    auto retries = quickLimits;
    retries.stallMs = 300;
    retries.progressWindowMs = 3000;
    retries.leastShareInWindow = 0.25;
    ASSERT_TRUE (setFault ("drip", 17'000, 200, "1000", false));
    packageRequests();

    PackageDownload download (url(), fingerprint, package.getSize(), retries);
    const auto outcome = run (download);

    EXPECT_EQ (outcome.result.getErrorMessage(), "The download was interrupted.");
    EXPECT_GE (target.getSize(), 3 * 17'000) << "the drip brought less than expected";
    EXPECT_LT (packageRequests(), retries.mostTries / 3);
}

TEST_F (packageDownload, whileNothingArrivesTheLineIsStillTold)
{
    ASSERT_TRUE (setFault ("stall", 100'000));

    PackageDownload download (url(), fingerprint, package.getSize(), quickLimits);
    const auto outcome = run (download);

    // About twice a second through a stall of two seconds, at the same count.
    const auto atTheStall = std::count (outcome.received.begin(), outcome.received.end(), 100'000);
    EXPECT_GE (atTheStall, 3);
    EXPECT_EQ (outcome.result.getErrorMessage(), "The download was interrupted.");
}

TEST_F (packageDownload, aSafetyOptionThatTheNetworkLibraryRefusesStopsTheDownload)
{
    const struct { const char* name; std::vector<CURLoption> refused; juce::String url; const char* expected; } cases[] {
        { "the text form of the protocols, as before 7.85", { CURLOPT_PROTOCOLS_STR }, url(), "" },
        { "the same, for an address that isn't http", { CURLOPT_PROTOCOLS_STR }, "file:///etc/hostname",
          "The download failed: an address that isn't http or https." },
        { "both forms of the protocols", { CURLOPT_PROTOCOLS_STR, CURLOPT_PROTOCOLS }, url(),
          "Couldn't start the download safely: the system's network library refused to keep it to http and https addresses." },
        { "certificate checks", { CURLOPT_SSL_VERIFYPEER }, url(),
          "Couldn't start the download safely: the system's network library refused to check the server's certificate." },
        { "host name checks", { CURLOPT_SSL_VERIFYHOST }, url(),
          "Couldn't start the download safely: the system's network library refused to check the server's certificate." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        target.deleteFile();
        PackageDownloadOptions::refuseForTesting (c.refused);

        PackageDownload download (c.url, fingerprint, package.getSize(), quickRetries);
        const auto outcome = run (download);

        EXPECT_EQ (outcome.result.getErrorMessage(), c.expected);
        EXPECT_EQ (target.getSize(), *c.expected == 0 ? package.getSize() : 0);
    }

    PackageDownloadOptions::refuseForTesting ({});
}

TEST (packageDownloadRedirect, onlyHttpAndHttpsAreFollowedAndHttpsStaysHttps)
{
    const struct { const char* from; const char* to; const char* refusal; } cases[] {
        { "https://a.test/x.zip", "https://cdn.test/x.zip", "" },
        { "http://a.test/x.zip", "https://cdn.test/x.zip", "" },
        { "http://a.test/x.zip", "HTTP://cdn.test/x.zip", "" },
        { "https://a.test/x.zip", "http://cdn.test/x.zip", "a redirect from https to http" },
        { "HTTPS://a.test/x.zip", "Http://cdn.test/x.zip", "a redirect from https to http" },
        { "https://a.test/x.zip", "ftp://cdn.test/x.zip", "a redirect to an address that isn't http or https" },
        { "http://a.test/x.zip", "file:///etc/passwd", "a redirect to an address that isn't http or https" },
        { "http://a.test/x.zip", "cdn.test/x.zip", "a redirect to an address that isn't http or https" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (redirectRefusal (c.from, c.to), c.refusal) << c.from << " -> " << c.to;
}
