#pragma once

#include <juce_core/juce_core.h>

/** Decodes text of exactly 2 * count lowercase hexadecimal digits (white
    space at either end aside) into count bytes. Returns false, leaving out
    untouched, for anything else, upper-case digits included. */
bool bytesFromHex (const juce::String& text, unsigned char* out, int count);
