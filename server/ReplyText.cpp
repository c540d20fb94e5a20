#include "server/ReplyText.h"
#include "server/Utf8Text.h"

namespace
{
    // Counts brackets outside string literals; the parser itself rejects
    // anything else that is malformed, so this only has to be conservative.
    // The framework's parser also takes strings in single quotes, so a
    // string ends only at the quote that opened it.
    bool nestsTooDeeply (const juce::String& text)
    {
        int depth = 0;
        juce::juce_wchar openQuote = 0;
        bool escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (openQuote != 0)
            {
                if (escaped)              escaped = false;
                else if (c == '\\')       escaped = true;
                else if (c == openQuote)  openQuote = 0;
            }
            else if (c == '"' || c == '\'')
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
    if (nestsTooDeeply (text))
        return juce::Result::fail ("nested too deeply");

    return juce::JSON::parse (text, result);
}
}
