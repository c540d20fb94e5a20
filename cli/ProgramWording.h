#pragma once

#include <juce_core/juce_core.h>

/** A message shared with the window, as the program says it: where the
    window has a button to log in, the program names its command, and the
    one server the program talks to has one name. */
juce::String inProgramWords (const juce::String& message);
