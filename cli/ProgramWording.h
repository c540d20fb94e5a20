#pragma once

#include <juce_core/juce_core.h>

/** A message shared with the window, as the program says it: where the
    window can only ask for another try, the program names its --wait; and
    the one server the program talks to has one name. */
juce::String inProgramWords (const juce::String& message);

/** An account's or product list's message in the program's words, naming
    the program's command where the window has a button to log in. Only
    these: a network that asks to log in (a hotel's, say) has nothing to do
    with the account. */
juce::String inProgramWordsForAccount (const juce::String& message);
