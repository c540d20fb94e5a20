#include "common/EscapedText.h"

bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f);
}

bool hasControlCharacter (const juce::String& text)
{
    for (const auto c : text)
        if (isControlCharacter (c))
            return true;

    return false;
}

namespace
{
    // Characters that would end a line in some reader, or hide or reorder what follows.
    bool needsEscape (juce::juce_wchar c)
    {
        return isControlCharacter (c) || c == 0x2028 || c == 0x2029
            || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    }

    bool isPlain (const juce::String& text)
    {
        for (const auto c : text)
            if (c == '\\' || needsEscape (c))
                return false;

        return true;
    }
}

juce::String escapedText (const juce::String& text)
{
    if (isPlain (text))
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (const auto c : text)
    {
        if (c == '\\')        result << "\\\\";
        else if (c == '\n')   result << "\\n";
        else if (c == '\r')   result << "\\r";
        else if (c == '\t')   result << "\\t";
        else if (needsEscape (c))
            result << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4);
        else
            result << juce::String::charToString (c);
    }

    return result;
}
