#pragma once

#include <juce_core/juce_core.h>

/** Turns bytes from outside (a reply, a file from a package) into text only
    when they are valid UTF-8 without zero bytes or overlong forms, a leading
    byte-order mark aside. Returns false, leaving text empty, for anything
    else: the framework's own conversion reads past the end of the bytes on
    some malformed sequences, and a zero byte would cut the text short. */
bool textFromUtf8 (const void* data, size_t size, juce::String& text);
