#include "platform/KeepAwake.h"
#include "platform/Platform.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>

#include <unistd.h>

// What the macOS branch asks of the system, seen from the system's side.
// Elsewhere these skip themselves; the Mac workflow runs them.
namespace
{
    juce::String outputOf (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start (command) ? process.readAllProcessOutput() : juce::String();
    }

    juce::String registrarsOfThisUser()
    {
        return outputOf ({ "/usr/bin/pgrep", "-x", "-U", juce::String (::getuid()), "AudioComponentRegistrar" }).trim();
    }

    // Listing the effects goes through the registrar, which starts it.
    void askTheAudioUnitRegistry()
    {
        outputOf ({ "/usr/bin/auval", "-s", "aufx" });
    }

    bool waitFor (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 200 && ! condition(); ++i)
            juce::Thread::sleep (50);

        return condition();
    }
}

TEST (platform, onTheMacAHoldKeepsIdleSleepAwayUntilItEnds)
{
    QUENLOR_MAC_ONLY();
    const juce::String reason ("Quenlor Plugins test hold " + juce::String (::getpid()));
    const auto listed = [&reason] { return outputOf ({ "/usr/bin/pmset", "-g", "assertions" }).contains (reason); };

    {
        const Platform::KeepAwake awake (reason);
        EXPECT_TRUE (listed());
    }

    EXPECT_FALSE (listed());
}

TEST (platform, onTheMacTheAudioUnitRegistrarIsStartedAfresh)
{
    QUENLOR_MAC_ONLY();
    askTheAudioUnitRegistry();
    const auto before = registrarsOfThisUser();

    if (before.isEmpty())
        GTEST_SKIP() << "this session runs no Audio Unit registrar";

    Platform::refreshAudioUnitRegistry();
    EXPECT_TRUE (waitFor ([&before] { return ! registrarsOfThisUser().contains (before); })) << "it was not ended";

    askTheAudioUnitRegistry();
    EXPECT_TRUE (waitFor ([] { return registrarsOfThisUser().isNotEmpty(); })) << "the system did not start it again";
}
