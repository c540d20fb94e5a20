#pragma once

#include <juce_core/juce_core.h>

/** A message shared with the window, as the program says it: where the
    window has a button to log in, the program names its command; where the
    window can only ask for another try, the program names its --wait; and the
    one server the program talks to has one name. */
juce::String inProgramWords (const juce::String& message);
