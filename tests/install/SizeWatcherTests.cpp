#include "install/SizeWatcher.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    /** A shell command run as a child process, killed and reaped when it goes. */
    struct Child
    {
        explicit Child (const juce::String& script)
        {
            pid = ::fork();

            if (pid == 0)
            {
                ::execl ("/bin/sh", "sh", "-c", script.toRawUTF8(), static_cast<char*> (nullptr));
                ::_exit (127);
            }
        }

        ~Child()
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        pid_t pid = -1;
    };
}

// The unpacker's own count of what it has written is what is watched: here
// the bytes go to a file outside the folder, where adding up the folder
// would never see them.
TEST (install, theUnpackSizeWatchFollowsWhatTheUnpackerWrites)
{
    const auto scratch = juce::File::createTempFile ("watch");
    const auto folder = scratch.getChildFile ("unpacked");
    ASSERT_TRUE (folder.createDirectory());
    const auto elsewhere = scratch.getChildFile ("elsewhere.bin").getFullPathName();

    const struct { int megabytes; bool passes; } cases[] { { 3, true }, { 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.megabytes);
        Child writer ("head -c " + juce::String (c.megabytes << 20) + " /dev/zero > '" + elsewhere + "'; exec sleep 30");
        std::atomic<bool> acted { false };
        SizeWatcher watcher (folder, writer.pid, 2 << 20, [&acted] { acted = true; });

        // Up to a minute for the action that is due, a second for one that isn't.
        for (int i = 0; i < (c.passes ? 6000 : 100) && ! acted; ++i)
            juce::Thread::sleep (10);

        juce::Thread::sleep (300);
        EXPECT_EQ (acted.load(), c.passes);
        EXPECT_EQ (watcher.passed(), c.passes);
        EXPECT_GE (Platform::bytesWrittenBy (writer.pid), c.megabytes << 20);
    }

    scratch.deleteRecursively();
}
