#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Nothing a test does may reach the real home folder, even a test that
    // forgets to make a sandbox of its own.
    SandboxHome sandbox;
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
