#include "support/ReferenceServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    /** Runs the server to its end (or kills it after a minute) and returns
        what it wrote to standard error. */
    juce::String runToEnd (juce::ChildProcess& server, bool& finished)
    {
        finished = server.waitForProcessToFinish (60000);

        if (! finished)
            server.kill();

        return server.readAllProcessOutput();
    }
}

TEST (referenceServerStart, ASecondServerOnATakenPortStopsAndSaysWhy)
{
    ReferenceServer first;
    ASSERT_TRUE (first.isRunning());
    const auto port = first.url().fromLastOccurrenceOf (":", false, false);
    const auto data = makeTemporaryFolder ("/tmp/quenlor-second-server-XXXXXX");

    juce::ChildProcess second;
    ASSERT_TRUE (second.start (juce::StringArray { QUENLOR_REFSERVER_PATH, "--data", data.getFullPathName(), "--port", port },
                               juce::ChildProcess::wantStdErr));
    bool finished = false;
    const auto output = runToEnd (second, finished);
    data.deleteRecursively();

    ASSERT_TRUE (finished) << "the second server listens beside the first";
    EXPECT_NE (second.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("Port " + port + " is already in use: is another reference server running?"
                                  " Stop it, or choose another port with --port.")) << output;
    EXPECT_TRUE (first.setFault ("")) << "the first server still answers";
}

TEST (referenceServerStart, TheSampleShopIsMadeInARelativeDataFolder)
{
    const auto workFolder = makeTemporaryFolder ("/tmp/quenlor-relative-data-XXXXXX");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (workFolder.getChildFile ("password").replaceWithText ("relative"));
    ASSERT_TRUE (workFolder.setAsCurrentWorkingDirectory());

    juce::ChildProcess server;
    const auto started = server.start (juce::StringArray { QUENLOR_REFSERVER_PATH, "--data", "shop-data", "--port", "0", "--sample",
                                                           "--demo-password-file", "password" },
                                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    previous.setAsCurrentWorkingDirectory();
    ASSERT_TRUE (started);

    // Listening is the last thing it does on start; a failed start ends it.
    juce::String output;
    char c = 0;

    while (! output.contains ("listening on") && server.readProcessOutput (&c, 1) == 1)
        output += c;

    server.kill();
    server.waitForProcessToFinish (5000);

    const auto data = workFolder.getChildFile ("shop-data");
    EXPECT_TRUE (output.contains ("listening on")) << output;
    EXPECT_TRUE (data.getChildFile ("products/files/GlassOrgan-2.1.0.zip").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("products/public.json").existsAsFile());
    EXPECT_EQ (data.getChildFile ("catalog.pub").loadFileAsString().trim().length(), 64);
    EXPECT_TRUE (data.getChildFile ("accounts.json").existsAsFile());
    workFolder.deleteRecursively();
}
