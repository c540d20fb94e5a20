#include "common/Utf8Text.h"

#include <cstring>

bool textFromUtf8 (const void* data, size_t size, juce::String& text)
{
    text = {};

    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    auto* bytes = static_cast<const char*> (data);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    if (size == 0)
        return true;

    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return false;

    const auto decoded = juce::String::fromUTF8 (bytes, static_cast<int> (size));

    // The framework's check lets through overlong forms and zero bytes, which
    // other readers of the same bytes (an unpacker, say) take differently:
    // only bytes that are exactly the text's own UTF-8 are accepted.
    if (decoded.getNumBytesAsUTF8() != size || std::memcmp (decoded.toRawUTF8(), bytes, size) != 0)
        return false;

    text = decoded;
    return true;
}
