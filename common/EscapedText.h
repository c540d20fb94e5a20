#pragma once

#include <juce_core/juce_core.h>

/** Text from outside (a name inside a package, a server's message) made safe
    to show in a line of text or on a terminal: backslashes doubled, line
    ends and tabs as \n, \r and \t, and other control characters and the
    marks that reorder or hide what follows as \uXXXX. Plain text comes
    back unchanged. */
juce::String escapedText (const juce::String& text);

/** True for a character that a terminal or a reader of lines acts on
    rather than shows: the C0 and C1 controls (tab, line feed and escape
    among them) and DEL. */
bool isControlCharacter (juce::juce_wchar c);

/** True when the text holds a control character. */
bool hasControlCharacter (const juce::String& text);
