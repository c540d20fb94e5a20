#include "platform/Platform.h"
#include "support/Sandbox.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace
{
    /** Processes started by this one with the given name that are still
        there: running, or ended and never waited for. */
    int childrenNamed (const juce::String& name)
    {
        int children = 0;

        for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
        {
            const auto number = entry.path().filename().string();

            if (number.find_first_not_of ("0123456789") != std::string::npos)
                continue;

            // "PID (NAME) STATE PPID ...": the name may hold spaces, so fields
            // are counted from its closing parenthesis. A process that ends
            // while it is read leaves an empty text.
            const auto stat = juce::File ((entry.path() / "stat").string()).loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), false);
            const auto command = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);

            if (fields.size() > 2 && command == name && fields[1].getIntValue() == ::getpid())
                ++children;
        }

        return children;
    }
}

// An opener that has ended must not linger as a zombie for as long as the
// application runs.
TEST (platform, theOpenerIsWaitedFor)
{
    QUENLOR_LINUX_ONLY();
    SandboxHome sandbox;
    const auto bin = sandbox.makeFolder ("bin");
    sandbox.writeFile ("bin/xdg-open", "#!/bin/sh\nexit 0\n").setExecutePermission (true);

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);
    const auto opened = Platform::openBundle (sandbox.makeFolder ("Applications/MySynth.app"));
    ::setenv ("PATH", path.toRawUTF8(), 1);

    ASSERT_TRUE (opened);

    for (int i = 0; i < 3000 && childrenNamed ("xdg-open") > 0; ++i)
        juce::Thread::sleep (20);

    EXPECT_EQ (childrenNamed ("xdg-open"), 0);
}
