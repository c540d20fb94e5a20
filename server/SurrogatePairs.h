#pragma once

#include <juce_core/juce_core.h>

/** Rewrites every "\uD83C\uDFB9" escape pair inside the JSON text's string
    literals as the one character it stands for, written out plainly. JSON
    writers that keep to ASCII (Python's by default, JUCE's own) escape
    characters beyond the basic plane this way, but the framework's parser
    decodes each half on its own, which leaves a text that is not the one
    that was sent (and whose signature no longer matches).

    Returns false, leaving joined empty, when the text holds half a pair,
    escaped or not: no character can be made of it. */
bool joinSurrogatePairs (const juce::String& json, juce::String& joined);
