#include "common/BinaryPropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace BinaryPropertyList
{
namespace
{
    constexpr char magic[] = "bplist00";
    constexpr size_t magicSize = 8;
    constexpr size_t trailerSize = 32;

    // Values can be shared, so a small file can unfold into a huge tree.
    constexpr int mostElements = 1 << 16;
    constexpr juce::uint64 mostTextBytes = 1 << 22;
    constexpr int mostDepth = 64;

    using Element = std::unique_ptr<juce::XmlElement>;

    Element element (const char* tag, const juce::String& text = {})
    {
        auto made = std::make_unique<juce::XmlElement> (tag);

        if (text.isNotEmpty())
            made->addChildElement (juce::XmlElement::createTextElement (text));

        return made;
    }

    struct Decimal
    {
        std::string digits;  // no leading or trailing zeros
        int exponent = 0;    // of the first digit
    };

    Decimal decimalOf (juce::uint64 mantissa, int scale)
    {
        auto digits = std::to_string (mantissa);
        const auto exponent = scale + static_cast<int> (digits.size()) - 1;
        digits.erase (digits.find_last_not_of ('0') + 1);
        return { digits, exponent };
    }

    // Read as digits and a power of ten, so that no decimal point (which
    // the locale could change) is involved.
    double readBack (juce::uint64 mantissa, int scale)
    {
        const auto text = std::to_string (mantissa) + "e" + std::to_string (scale);
        return std::strtod (text.c_str(), nullptr);
    }

    // The fewest digits that read back as the value, the nearest such where
    // there are two. printf's correctly rounded digits at rising precision
    // find the length; where the value sits just above a power of two, the
    // gap below it is half the gap above, and the nearest digits can fall
    // outside on that side while the next ones up still read back.
    // (std::to_chars would do this in one call, but Apple's library offers
    // it for floating point only from macOS 13.3.)
    Decimal shortestDecimal (double positive)
    {
        for (int precision = 1; precision <= 17; ++precision)
        {
            char buffer[40] {};
            std::snprintf (buffer, sizeof (buffer), "%.*e", precision - 1, positive);

            juce::uint64 mantissa = 0;
            const auto* c = buffer;

            for (; *c != 'e'; ++c)
                if (*c >= '0' && *c <= '9')
                    mantissa = mantissa * 10 + static_cast<juce::uint64> (*c - '0');

            const auto scale = std::atoi (c + 1) - (precision - 1);

            const auto nearest = readBack (mantissa, scale);

            if (nearest == positive)
                return decimalOf (mantissa, scale);

            const auto other = nearest < positive ? mantissa + 1 : mantissa - 1;

            if (readBack (other, scale) == positive)
                return decimalOf (other, scale);
        }

        // Seventeen digits always read back; not reached.
        return { "0", 0 };
    }

    // Python's repr of a float, which is what plistlib writes in the XML
    // form: the shortest digits that read back the same, positioned as
    // fixed-point for exponents from -4 to 15 and with an exponent otherwise.
    juce::String pythonRepr (double value)
    {
        if (std::isnan (value))  return "nan";
        if (std::isinf (value))  return value < 0 ? "-inf" : "inf";
        if (value == 0.0)        return std::signbit (value) ? "-0.0" : "0.0";

        auto [digits, exponent] = shortestDecimal (std::abs (value));
        std::string text;

        if (exponent >= -4 && exponent < 16)
        {
            if (exponent < 0)
                text = "0." + std::string (static_cast<size_t> (-exponent - 1), '0') + digits;
            else
            {
                digits.resize (std::max (digits.size(), static_cast<size_t> (exponent + 1)), '0');
                const auto fraction = digits.substr (static_cast<size_t> (exponent + 1));
                text = digits.substr (0, static_cast<size_t> (exponent + 1)) + "." + (fraction.empty() ? "0" : fraction);
            }
        }
        else
        {
            text = digits.substr (0, 1) + (digits.size() > 1 ? "." + digits.substr (1) : "") + (exponent < 0 ? "e-" : "e+")
                 + (std::abs (exponent) < 10 ? "0" : "") + std::to_string (std::abs (exponent));
        }

        return juce::String (value < 0 ? "-" : "") + juce::String (text);
    }

    // Seconds since 2001-01-01 UTC, as plistlib writes them: to the
    // microsecond, then to the whole second below. Outside the years 1 to
    // 9999 there is no such text.
    bool dateText (double seconds, juce::String& text)
    {
        constexpr double mostSeconds = 4.0e11;

        if (! (std::abs (seconds) < mostSeconds))
            return false;

        const auto microseconds = std::llround (seconds * 1.0e6);
        auto whole = microseconds / 1000000 - (microseconds % 1000000 < 0 ? 1 : 0);
        auto days = whole / 86400 - (whole % 86400 < 0 ? 1 : 0);
        const auto inDay = whole - days * 86400;

        // From days since 1970-01-01 to a civil date (Howard Hinnant's method).
        days += 11323;
        days += 719468;
        const auto era = (days >= 0 ? days : days - 146096) / 146097;
        const auto dayOfEra = days - era * 146097;
        const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const auto monthIndex = (5 * dayOfYear + 2) / 153;
        const auto day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
        const auto month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
        const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

        if (year < 1 || year > 9999)
            return false;

        text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int> (year), static_cast<int> (month),
                                        static_cast<int> (day), static_cast<int> (inDay / 3600),
                                        static_cast<int> (inDay % 3600 / 60), static_cast<int> (inDay % 60));
        return true;
    }

    class Reader
    {
    public:
        Reader (const juce::uint8* dataToRead, size_t dataSize) : bytes (dataToRead), size (dataSize) {}

        Element read()
        {
            if (! readTrailer())
                return nullptr;

            auto value = object (topObject, 0);

            if (value == nullptr)
                return nullptr;

            auto root = element ("plist");
            root->addChildElement (value.release());
            return root;
        }

    private:
        juce::uint64 bigEndian (size_t at, size_t width) const
        {
            juce::uint64 value = 0;

            for (size_t i = 0; i < width; ++i)
                value = (value << 8) | bytes[at + i];

            return value;
        }

        // The last 32 bytes: sizes of the offsets and references, the
        // number of objects, the top one and where the offset table starts.
        bool readTrailer()
        {
            if (size < magicSize + trailerSize || ! isBinary (bytes, size))
                return false;

            const auto trailer = size - trailerSize;
            offsetWidth = bytes[trailer + 6];
            referenceWidth = bytes[trailer + 7];
            objectCount = bigEndian (trailer + 8, 8);
            topObject = bigEndian (trailer + 16, 8);
            tableStart = bigEndian (trailer + 24, 8);

            return offsetWidth >= 1 && offsetWidth <= 8 && referenceWidth >= 1 && referenceWidth <= 8
                && objectCount > 0 && topObject < objectCount
                && tableStart >= magicSize && tableStart <= trailer
                && objectCount <= (trailer - tableStart) / offsetWidth;
        }

        bool offsetOf (juce::uint64 reference, size_t& offset) const
        {
            if (reference >= objectCount)
                return false;

            const auto value = bigEndian (static_cast<size_t> (tableStart + reference * offsetWidth), offsetWidth);
            offset = static_cast<size_t> (value);
            return value >= magicSize && value < tableStart;
        }

        // Whether [from, from + count * width) lies among the objects.
        bool holds (size_t from, juce::uint64 count, size_t width) const
        {
            return from <= tableStart && count <= (tableStart - from) / width;
        }

        // The count in a marker's low four bits, or in the integer that
        // follows when those are all set; from is moved past it.
        bool countAfter (juce::uint8 marker, size_t& from, juce::uint64& count) const
        {
            count = marker & 0x0f;

            if (count != 0x0f)
                return true;

            if (! holds (from, 1, 1) || from == tableStart || (bytes[from] & 0xf0) != 0x10 || (bytes[from] & 0x0f) > 3)
                return false;

            const size_t width = 1u << (bytes[from] & 0x0f);
            ++from;

            if (! holds (from, 1, width))
                return false;

            count = bigEndian (from, width);
            from += width;
            return true;
        }

        // Shared text is copied each time, so it counts each time.
        bool addText (juce::uint64 count)
        {
            textMade += count;
            return textMade <= mostTextBytes;
        }

        Element object (juce::uint64 reference, int depth)
        {
            size_t at = 0;

            if (depth > mostDepth || ++elementsMade > mostElements || ! offsetOf (reference, at))
                return nullptr;

            const auto marker = bytes[at];
            const auto low = marker & 0x0f;
            auto from = at + 1;

            switch (marker >> 4)
            {
                case 0x0:  return low == 0x8 ? element ("false") : low == 0x9 ? element ("true") : nullptr;
                case 0x1:  return integer (from, low);
                case 0x2:  return real (from, low);
                case 0x3:  return low == 0x3 ? date (from) : nullptr;
                case 0x4:  return data (marker, from);
                case 0x5:  return asciiString (marker, from);
                case 0x6:  return utf16String (marker, from);
                case 0xa:  return array (marker, from, depth);
                case 0xd:  return dictionary (marker, from, depth);
                default:   return nullptr;
            }
        }

        // Up to 8 bytes, the 8-byte form signed; 16 bytes when they hold a
        // 64-bit value, as for the largest unsigned numbers.
        Element integer (size_t from, int low) const
        {
            if (low > 4 || ! holds (from, 1, 1u << low))
                return nullptr;

            const size_t width = 1u << low;

            if (width <= 8)
            {
                const auto value = bigEndian (from, width);
                return element ("integer", width == 8 ? juce::String (static_cast<juce::int64> (value)) : juce::String (value));
            }

            const auto high = bigEndian (from, 8);
            const auto value = bigEndian (from + 8, 8);

            if (high == 0)
                return element ("integer", juce::String (value));

            if (high == ~juce::uint64 (0) && (value >> 63) != 0)
                return element ("integer", juce::String (static_cast<juce::int64> (value)));

            return nullptr;
        }

        double floatAt (size_t from, size_t width) const
        {
            const auto raw = bigEndian (from, width);

            if (width == 4)
            {
                float value;
                const auto raw32 = static_cast<juce::uint32> (raw);
                std::memcpy (&value, &raw32, sizeof (value));
                return value;
            }

            double value;
            std::memcpy (&value, &raw, sizeof (value));
            return value;
        }

        Element real (size_t from, int low) const
        {
            if ((low != 2 && low != 3) || ! holds (from, 1, 1u << low))
                return nullptr;

            return element ("real", pythonRepr (floatAt (from, 1u << low)));
        }

        Element date (size_t from) const
        {
            juce::String text;

            if (! holds (from, 1, 8) || ! dateText (floatAt (from, 8), text))
                return nullptr;

            return element ("date", text);
        }

        Element data (juce::uint8 marker, size_t from)
        {
            juce::uint64 count = 0;

            if (! countAfter (marker, from, count) || ! holds (from, count, 1) || ! addText (count))
                return nullptr;

            return element ("data", juce::Base64::toBase64 (bytes + from, static_cast<size_t> (count)));
        }

        bool asciiText (juce::uint8 marker, size_t from, juce::String& text)
        {
            juce::uint64 count = 0;

            if (! countAfter (marker, from, count) || ! holds (from, count, 1) || ! addText (count))
                return false;

            for (size_t i = 0; i < count; ++i)
                if (bytes[from + i] == 0 || bytes[from + i] > 0x7f)
                    return false;

            text = juce::String (reinterpret_cast<const char*> (bytes + from), static_cast<size_t> (count));
            return true;
        }

        // Big-endian UTF-16; a zero or an unpaired surrogate makes no text.
        bool utf16Text (juce::uint8 marker, size_t from, juce::String& text)
        {
            juce::uint64 count = 0;

            if (! countAfter (marker, from, count) || ! holds (from, count, 2) || ! addText (count))
                return false;

            std::vector<juce::juce_wchar> characters;

            for (size_t i = 0; i < count; ++i)
            {
                juce::juce_wchar unit = static_cast<juce::juce_wchar> (bigEndian (from + 2 * i, 2));

                if (unit >= 0xdc00 && unit <= 0xdfff)
                    return false;

                if (unit >= 0xd800 && unit <= 0xdbff)
                {
                    const auto next = ++i < count ? static_cast<juce::juce_wchar> (bigEndian (from + 2 * i, 2)) : 0;

                    if (next < 0xdc00 || next > 0xdfff)
                        return false;

                    unit = 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00);
                }

                if (unit == 0)
                    return false;

                characters.push_back (unit);
            }

            characters.push_back (0);
            text = juce::String (juce::CharPointer_UTF32 (characters.data()));
            return true;
        }

        bool stringAt (juce::uint64 reference, juce::String& text)
        {
            size_t at = 0;

            if (++elementsMade > mostElements || ! offsetOf (reference, at))
                return false;

            const auto marker = bytes[at];

            if (marker >> 4 == 0x5)  return asciiText (marker, at + 1, text);
            if (marker >> 4 == 0x6)  return utf16Text (marker, at + 1, text);

            return false;
        }

        Element asciiString (juce::uint8 marker, size_t from)
        {
            juce::String text;
            return asciiText (marker, from, text) ? element ("string", text) : nullptr;
        }

        Element utf16String (juce::uint8 marker, size_t from)
        {
            juce::String text;
            return utf16Text (marker, from, text) ? element ("string", text) : nullptr;
        }

        bool references (juce::uint8 marker, size_t& from, juce::uint64 perEntry, juce::uint64& count) const
        {
            return countAfter (marker, from, count) && count <= static_cast<juce::uint64> (mostElements)
                && holds (from, count * perEntry, referenceWidth);
        }

        juce::uint64 referenceAt (size_t from, juce::uint64 index) const
        {
            return bigEndian (static_cast<size_t> (from + index * referenceWidth), referenceWidth);
        }

        Element array (juce::uint8 marker, size_t from, int depth)
        {
            juce::uint64 count = 0;

            if (! references (marker, from, 1, count))
                return nullptr;

            auto made = element ("array");

            for (juce::uint64 i = 0; i < count; ++i)
            {
                auto value = object (referenceAt (from, i), depth + 1);

                if (value == nullptr)
                    return nullptr;

                made->addChildElement (value.release());
            }

            return made;
        }

        // The keys' references first, then the values'.
        Element dictionary (juce::uint8 marker, size_t from, int depth)
        {
            juce::uint64 count = 0;

            if (! references (marker, from, 2, count))
                return nullptr;

            auto made = element ("dict");

            for (juce::uint64 i = 0; i < count; ++i)
            {
                juce::String key;

                if (! stringAt (referenceAt (from, i), key))
                    return nullptr;

                auto value = object (referenceAt (from, count + i), depth + 1);

                if (value == nullptr)
                    return nullptr;

                made->addChildElement (element ("key", key).release());
                made->addChildElement (value.release());
            }

            return made;
        }

        const juce::uint8* bytes;
        const size_t size;
        size_t offsetWidth = 0, referenceWidth = 0;
        juce::uint64 objectCount = 0, topObject = 0, tableStart = 0;
        int elementsMade = 0;
        juce::uint64 textMade = 0;
    };
}

bool isBinary (const void* data, size_t size)
{
    return size >= magicSize && std::memcmp (data, magic, magicSize) == 0;
}

std::unique_ptr<juce::XmlElement> toXml (const void* data, size_t size)
{
    return Reader (static_cast<const juce::uint8*> (data), size).read();
}
}
