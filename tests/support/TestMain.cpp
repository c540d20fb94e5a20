#include "support/ReferenceServer.h"
#include "support/Sandbox.h"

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
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            const auto name = task.getChildFile ("comm").loadFileAsString().trim();

            if (name == "anonymous" || name.startsWith ("Install "))
                return true;
        }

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
    juce::ScopedJuceInitialiser_GUI framework;
    const auto result = RUN_ALL_TESTS();
    waitForBackgroundWork();
    ReferenceServer::stopShared();
    return result;
}
