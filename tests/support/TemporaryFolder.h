#pragma once

#include <juce_core/juce_core.h>

/** Makes a fresh folder from a mkdtemp pattern ("/tmp/name-XXXXXX").

    If the folder can't be made the process stops here: a test that went on
    would point HOME at an empty path and so at the real home folder. */
juce::File makeTemporaryFolder (const char* pattern);
