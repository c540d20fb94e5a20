#include "server/SurrogatePairs.h"

#include <cstring>

namespace
{
    constexpr juce::juce_wchar firstHigh = 0xd800, firstLow = 0xdc00, pastLow = 0xe000;

    bool isHigh (juce::juce_wchar c)       { return c >= firstHigh && c < firstLow; }
    bool isSurrogate (juce::juce_wchar c)  { return c >= firstHigh && c < pastLow; }

    /** The code unit of a "\uXXXX" escape at p, or -1 when there is none. */
    int escapedUnit (juce::String::CharPointerType p)
    {
        if (*p != '\\' || *++p != 'u')
            return -1;

        int unit = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (*++p);

            if (digit < 0)
                return -1;

            unit = (unit << 4) | digit;
        }

        return unit;
    }

    void writeBytes (juce::MemoryOutputStream& out, juce::String::CharPointerType from, juce::String::CharPointerType to)
    {
        out.write (from.getAddress(), static_cast<size_t> (to.getAddress() - from.getAddress()));
    }

    void writeCharacter (juce::MemoryOutputStream& out, juce::juce_wchar c)
    {
        char bytes[4];
        juce::CharPointer_UTF8 writer (bytes);
        writer.write (c);
        out.write (bytes, juce::CharPointer_UTF8::getBytesRequiredFor (c));
    }
}

bool joinSurrogatePairs (const juce::String& json, juce::String& joined)
{
    joined = {};

    // Written to a stream, which grows its storage in large steps: a long
    // reply full of pairs must not be copied over again for each one.
    juce::MemoryOutputStream result;
    auto copiedUpTo = json.getCharPointer();
    juce::juce_wchar openQuote = 0;

    for (auto p = json.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (isSurrogate (c))
            return false;

        if (openQuote == 0)
        {
            if (c == '"' || c == '\'')
                openQuote = c;

            ++p;
            continue;
        }

        if (c == openQuote)
        {
            openQuote = 0;
            ++p;
            continue;
        }

        if (c != '\\')
        {
            ++p;
            continue;
        }

        const auto unit = escapedUnit (p);

        if (unit < 0 || ! isSurrogate (static_cast<juce::juce_wchar> (unit)))
        {
            // Any other escape, taken whole so that an escaped backslash
            // can't be read as the start of another one.
            p += (p + 1).isEmpty() ? 1 : 2;
            continue;
        }

        const auto low = escapedUnit (p + 6);

        if (! isHigh (static_cast<juce::juce_wchar> (unit)) || low < static_cast<int> (firstLow) || low >= static_cast<int> (pastLow))
            return false;

        writeBytes (result, copiedUpTo, p);
        writeCharacter (result, static_cast<juce::juce_wchar> (0x10000 + ((unit - static_cast<int> (firstHigh)) << 10)
                                                                + (low - static_cast<int> (firstLow))));
        p += 12;
        copiedUpTo = p;
    }

    if (copiedUpTo == json.getCharPointer())
    {
        joined = json;
        return true;
    }

    result.write (copiedUpTo.getAddress(), std::strlen (copiedUpTo.getAddress()));
    joined = result.toUTF8();
    return true;
}
