#include "install/Subprocess.h"

#include <gtest/gtest.h>

#include <thread>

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
