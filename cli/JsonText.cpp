#include "cli/JsonText.h"

juce::String jsonQuoted (const juce::String& text)
{
    juce::String quoted ("\"");

    for (auto c : text)
    {
        switch (c)
        {
            case '"':  quoted << "\\\""; break;
            case '\\': quoted << "\\\\"; break;
            case '\b': quoted << "\\b";  break;
            case '\f': quoted << "\\f";  break;
            case '\n': quoted << "\\n";  break;
            case '\r': quoted << "\\r";  break;
            case '\t': quoted << "\\t";  break;

            default:
                if (c < 0x20 || c == 0x7f)
                    quoted << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    quoted << juce::String::charToString (c);
        }
    }

    return quoted << "\"";
}
