#include "catalog/HexBytes.h"

#include <vector>

namespace
{
    int digitValue (juce::juce_wchar c)
    {
        if (c >= '0' && c <= '9') return static_cast<int> (c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<int> (c - 'a' + 10);
        return -1;
    }
}

bool bytesFromHex (const juce::String& text, unsigned char* out, int count)
{
    const auto digits = text.trim();

    if (count < 0 || digits.length() != 2 * count)
        return false;

    std::vector<unsigned char> decoded (static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
    {
        const auto high = digitValue (digits[2 * i]);
        const auto low = digitValue (digits[2 * i + 1]);

        if (high < 0 || low < 0)
            return false;

        decoded[static_cast<size_t> (i)] = static_cast<unsigned char> (high * 16 + low);
    }

    std::copy (decoded.begin(), decoded.end(), out);
    return true;
}
