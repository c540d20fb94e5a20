#pragma once

#include <juce_core/juce_core.h>

/** Turns bytes from outside (a reply, a file from a package) into text only
    when they are valid UTF-8, a leading byte-order mark aside; the text ends
    at the first zero byte, as the framework's strings do. Returns false,
    leaving text empty, for anything else: the framework's own conversion
    reads past the end of the bytes on some malformed sequences. */
bool textFromUtf8 (const void* data, size_t size, juce::String& text);
