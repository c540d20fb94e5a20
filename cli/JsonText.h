#pragma once

#include <juce_core/juce_core.h>

/** A text as a JSON string literal, quotes included. Characters beyond ASCII
    are written out plainly in UTF-8, and every control character is escaped
    the way JSON knows it (the framework's own writer uses escapes, such as
    \a, that JSON readers refuse). */
juce::String jsonQuoted (const juce::String& text);
