#include "support/OutsideRequestTrap.h"
#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "support/ThreadNames.h"
#include "support/UnreachableServer.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Background work that a test started (a catalog or account load, an
    // install) may still be finishing when the last test returns. Exiting
    // under it would report its buffers as leaks, so the process waits for
    // such threads first, as long as they need within reason.
    bool backgroundWorkRunning()
    {
        for (const auto& name : threadNames())
            if (name == "anonymous" || name.startsWith ("Install "))
                return true;

        return false;
    }

    void waitForBackgroundWork()
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;

        while (backgroundWorkRunning() && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Nothing a test does may reach the real home folder, even a test that
    // forgets to make a sandbox of its own.
    SandboxHome sandbox;

    // Nor the network: every test starts pointed at a loopback port where
    // nothing listens, and a request that leaves loopback anyway fails the run.
    OutsideRequestTrap trap;
    UnreachableServer unreachable;

    juce::ScopedJuceInitialiser_GUI framework;
    const auto result = RUN_ALL_TESTS();
    waitForBackgroundWork();
    ReferenceServer::stopShared();

    if (const auto caught = trap.caught(); ! caught.isEmpty())
    {
        std::fprintf (stderr, "Requests that left loopback:\n  %s\n", caught.joinIntoString ("\n  ").toRawUTF8());
        return 1;
    }

    return result;
}
