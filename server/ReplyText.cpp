#include "server/ReplyText.h"
#include "common/Utf8Text.h"
#include "server/SurrogatePairs.h"

namespace
{
    // The framework's parser gathers a number's whole part in a 64-bit
    // integer, and its exponent in an int, without checking for overflow,
    // so it must never see more digits there than fit. (It stops counting
    // the digits of a fraction itself.)
    constexpr int longestWholePart = 18;
    constexpr int longestExponent = 9;

    // After a minus sign, the parser skips white space and then takes the
    // next character as the first digit, whatever it is, and goes on
    // gathering digits from there: a quote after the sign would hide from
    // the count below a run of digits that the parser still reads.
    bool startsWithDigit (juce::String::CharPointerType p)
    {
        while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        return *p >= '0' && *p <= '9';
    }

    /** Scans the text as the parser would see it, outside string literals:
        true when brackets nest deeper than maxDepth, a number has too many
        digits or a minus sign is not followed by a digit. The parser itself
        rejects anything else that is malformed, so this only has to be
        conservative. The parser also takes strings in single quotes, so a
        string ends only at the quote that opened it. */
    bool isBeyondTheParser (const juce::String& text)
    {
        int depth = 0;
        int digits = 0;
        int digitLimit = 0;
        juce::juce_wchar openQuote = 0;
        juce::juce_wchar previous = 0, beforePrevious = 0;
        bool escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); beforePrevious = previous, previous = *p, ++p)
        {
            const auto c = *p;

            if (openQuote != 0)
            {
                if (escaped)              escaped = false;
                else if (c == '\\')       escaped = true;
                else if (c == openQuote)  openQuote = 0;

                continue;
            }

            if (c >= '0' && c <= '9')
            {
                if (digits == 0)
                {
                    const auto afterExponentMark = previous == 'e' || previous == 'E'
                        || ((previous == '+' || previous == '-') && (beforePrevious == 'e' || beforePrevious == 'E'));

                    digitLimit = previous == '.' ? std::numeric_limits<int>::max()
                               : afterExponentMark ? longestExponent
                                                   : longestWholePart;
                }

                if (++digits > digitLimit)
                    return true;

                continue;
            }

            digits = 0;

            if (c == '-' && ! startsWithDigit (p + 1))
                return true;

            if (c == '"' || c == '\'')
            {
                openQuote = c;
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > ReplyText::maxDepth)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return false;
    }
}

namespace ReplyText
{
bool read (juce::InputStream& stream, juce::String& text)
{
    juce::MemoryBlock body;

    if (stream.readIntoMemoryBlock (body, maxBytes + 1) > static_cast<size_t> (maxBytes))
    {
        text = {};
        return false;
    }

    return textFromUtf8 (body.getData(), body.getSize(), text);
}

juce::Result parseJson (const juce::String& text, juce::var& result)
{
    if (isBeyondTheParser (text))
        return juce::Result::fail ("too deeply nested, or a number too long");

    juce::String joined;

    if (! joinSurrogatePairs (text, joined))
        return juce::Result::fail ("half of a character beyond the basic plane");

    return juce::JSON::parse (joined, result);
}
}
