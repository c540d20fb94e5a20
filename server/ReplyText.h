#pragma once

#include <juce_core/juce_core.h>

/** Reading a reply from the server without trusting its size or shape. The
    server is outside our control: a reply that would not fit comfortably in
    memory, or JSON nested deeply enough to exhaust the parser's stack, is
    treated as unreadable rather than risked. */
namespace ReplyText
{
    /** The largest reply body we are prepared to hold. */
    constexpr int maxBytes = 4 * 1024 * 1024;

    /** The deepest nesting of arrays and objects we hand to the JSON parser. */
    constexpr int maxDepth = 256;

    /** Reads the rest of the stream as UTF-8 text. Returns false, leaving
        text empty, when the body is larger than maxBytes or not UTF-8. */
    bool read (juce::InputStream& stream, juce::String& text);

    /** juce::JSON::parse, refused up front when the text nests deeper than
        maxDepth or holds a number with more digits than the parser can
        hold (more than 18 before the point, or 9 in the exponent), or half
        of a surrogate pair. Escaped surrogate pairs are read as the one
        character they stand for, as every other JSON reader does. */
    juce::Result parseJson (const juce::String& text, juce::var& result);
}
