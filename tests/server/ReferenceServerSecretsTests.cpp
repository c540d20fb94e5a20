#include "support/ReferenceServer.h"
#include "support/SystemOnly.h"

#include <LoginThrottle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

TEST (referenceServer, WrongPasswordsForOneAddressAreAnsweredMoreAndMoreSlowly)
{
    using namespace std::chrono;
    refserver::LoginThrottle throttle;
    const auto start = refserver::LoginThrottle::Clock::now();
    const auto pause = [&] (const char* email, minutes later = {})
    {
        return duration_cast<seconds> (throttle.pauseBeforeTry (email, start + later)).count();
    };

    const int expectedPauses[] = { 0, 0, 1, 2, 4, 8, 16, 16, 16 };

    for (const auto expected : expectedPauses)
    {
        EXPECT_EQ (pause ("someone@example.test"), expected);
        throttle.recordFailure ("someone@example.test", start);
    }

    EXPECT_EQ (pause ("other@example.test"), 0) << "another address is not held up";
    EXPECT_EQ (pause ("someone@example.test", minutes (16)), 0) << "failures are forgotten after a quiet while";

    throttle.recordFailure ("again@example.test", start);
    throttle.recordFailure ("again@example.test", start);
    throttle.recordFailure ("again@example.test", start);
    ASSERT_EQ (pause ("again@example.test"), 2);
    throttle.recordSuccess ("again@example.test");
    EXPECT_EQ (pause ("again@example.test"), 0) << "the right password starts afresh";
}

TEST (referenceServer, TheAccountFileIsPrivateAndThePasswordNeverOnACommandLine)
{
    QUENLOR_LINUX_ONLY();
    ReferenceServer server;
    ASSERT_TRUE (server.isRunning());

    struct stat status {};
    ASSERT_EQ (::stat (server.dataFolder().getChildFile ("accounts.json").getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0600u);

    // The arguments of a command line are kept apart by zero bytes.
    for (const auto& process : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        juce::MemoryBlock bytes;
        process.getChildFile ("cmdline").loadFileAsData (bytes);
        std::replace (static_cast<char*> (bytes.getData()), static_cast<char*> (bytes.getData()) + bytes.getSize(), '\0', ' ');
        EXPECT_FALSE (bytes.toString().contains (server.demoPassword())) << process.getFullPathName();
    }
}

TEST (referenceServer, AWrongTypedAccountFieldIsAClearStartUpError)
{
    const struct { const char* account; const char* message; } cases[] {
        { R"({"email": 7, "salt": "00", "iterations": 1, "hash": "00"})",         R"(account 1 needs "email" as a string)" },
        { R"({"email": "a@b", "salt": null, "iterations": 1, "hash": "00"})",    R"(account 1 needs "salt" as a string)" },
        { R"({"email": "a@b", "salt": "00", "iterations": "1", "hash": "00"})",  R"(account 1 needs "iterations" as a whole number)" },
        { R"({"email": "a@b", "salt": "00", "iterations": 1.5, "hash": "00"})",  R"(account 1 needs "iterations" as a whole number)" },
        { R"({"email": "a@b", "salt": "00", "iterations": 1, "hash": ["00"]})",  R"(account 1 needs "hash" as a string)" },
        { R"("a@b")",                                                            "account 1 is not an object" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.account);
        const juce::TemporaryFile data;
        ASSERT_TRUE (data.getFile().createDirectory());
        ASSERT_TRUE (data.getFile().getChildFile ("accounts.json").replaceWithText (juce::String ("[") + c.account + "]"));

        juce::ChildProcess server;
        ASSERT_TRUE (server.start (juce::StringArray { QUENLOR_REFSERVER_PATH, "--data", data.getFile().getFullPathName() },
                                   juce::ChildProcess::wantStdErr));
        const auto finished = server.waitForProcessToFinish (60000);

        if (! finished)
            server.kill();

        const auto output = server.readAllProcessOutput();
        ASSERT_TRUE (finished) << "the server started anyway";
        EXPECT_EQ (server.getExitCode(), 1u);
        EXPECT_TRUE (output.contains (c.message)) << output;
        data.getFile().deleteRecursively();
    }
}
