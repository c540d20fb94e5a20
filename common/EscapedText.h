#pragma once

#include <juce_core/juce_core.h>

/** Text from outside (a name inside a package, a server's message) made safe
    to show in a line of text or on a terminal: backslashes doubled, line
    ends and tabs as \n, \r and \t, and other control characters and the
    marks that reorder or hide what follows as \uXXXX. Plain text comes
    back unchanged. */
juce::String escapedText (const juce::String& text);
