#include "install/Subprocess.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <unistd.h>

TEST (install, aSubprocessTellsACleanExitFromAFailureOrASignal)
{
    const struct
    {
        const char* script;
        bool clean;
        const char* output;
        const char* ending;
    } cases[] {
        { "echo out; echo err >&2",       true,  "out\nerr\n", "ended with code 0" },
        { "echo broken >&2; exit 3",      false, "broken\n",   "ended with code 3" },
        { "kill -KILL $$",                false, "",           "was stopped by signal 9" },
        { "kill -SEGV $$",                false, "",           "was stopped by signal 11" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        Subprocess process;
        ASSERT_TRUE (process.start ({ "sh", "-c", c.script }));

        EXPECT_EQ (process.readAllOutput(), c.output);
        EXPECT_EQ (process.waitForCleanExit(), c.clean);
        EXPECT_EQ (process.howItEnded(), c.ending);
    }
}

TEST (install, aSubprocessCanBeKilledFromAnotherThreadWhileItIsRead)
{
    Subprocess process;
    ASSERT_TRUE (process.start ({ "sleep", "60" }));

    std::thread killer ([&process] { process.kill(); process.kill(); });
    EXPECT_EQ (process.readAllOutput(), "");
    killer.join();

    EXPECT_FALSE (process.waitForCleanExit());
    EXPECT_EQ (process.howItEnded(), "was stopped by signal 9");

    // A kill after the end reaches no one.
    process.kill();
}

TEST (install, aSubprocessThatCannotStartSaysSo)
{
    Subprocess process;
    EXPECT_FALSE (process.start ({ "/nonexistent/unpacker" }));
    EXPECT_FALSE (process.start ({}));
}

// The unpacker reads nothing of ours, and holds no descriptor of ours open:
// a pipe it kept open could keep another reader waiting for ever.
TEST (install, aSubprocessGetsOnlyItsStandardDescriptors)
{
    QUENLOR_LINUX_ONLY();
    int ours[2];
    ASSERT_EQ (::pipe (ours), 0);
    const auto savedInput = ::dup (STDIN_FILENO);
    ::dup2 (ours[0], STDIN_FILENO);

    Subprocess process;
    const auto started = process.start ({ "sh", "-c",
                                          "readlink /proc/$$/fd/0; for n; do [ -e /proc/$$/fd/$n ] && echo inherited $n; done; true",
                                          "sh", juce::String (ours[0]), juce::String (ours[1]) });

    ::dup2 (savedInput, STDIN_FILENO);
    ::close (savedInput);
    ASSERT_TRUE (started);

    const auto output = process.readAllOutput();
    ::close (ours[0]);
    ::close (ours[1]);

    EXPECT_TRUE (process.waitForCleanExit());
    EXPECT_EQ (output, "/dev/null\n");
}

// A process the system no longer lets us wait for (here because children
// are reaped as soon as they end) must not count as a clean exit.
TEST (install, aSubprocessNeverSeenToEndIsAFailure)
{
    const auto previous = ::signal (SIGCHLD, SIG_IGN);

    Subprocess process;
    ASSERT_TRUE (process.start ({ "sh", "-c", "exit 3" }));
    process.readAllOutput();
    const auto clean = process.waitForCleanExit();

    ::signal (SIGCHLD, previous);

    EXPECT_FALSE (clean);
    EXPECT_EQ (process.howItEnded(), "could not be followed to its end");
}
