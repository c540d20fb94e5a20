#include "server/ReplyText.h"

#include <gtest/gtest.h>

namespace
{
    juce::String repeated (const char* text, int times)
    {
        return juce::String::repeatedString (text, times);
    }
}

TEST (reply, RepliesBeyondTheParserAreRefusedBeforeParsing)
{
    const auto deep = repeated ("[", 100000) + repeated ("]", 100000);
    const auto justDeepEnough = repeated ("[", ReplyText::maxDepth) + repeated ("]", ReplyText::maxDepth);

    const struct { const char* name; juce::String text; bool parses; } cases[] {
        { "deep arrays", deep, false },
        { "deep objects", repeated ("{\"a\":", 100000) + "1" + repeated ("}", 100000), false },
        { "at the limit", justDeepEnough, true },
        { "brackets inside a string", "[\"" + repeated ("[", 1000) + "\"]", true },
        { "brackets inside a single-quoted string", "['" + repeated ("{", 1000) + "']", true },
        { "escaped quote inside a string", "[\"\\\"" + repeated ("[", 1000) + "\"]", true },
        // A double quote inside a single-quoted string must not hide the
        // nesting that follows; the parser would run out of stack on it.
        { "deep arrays behind a quote in a single-quoted string", "['\"'," + deep + "]", false },
        { "deep arrays behind a single quote in a string", "[\"'\"," + deep + "]", false },
        // Found by the catalog fuzzer: the parser overflows on long whole parts.
        { "whole part of 18 digits", "[-999999999999999999, 999999999999999999.5]", true },
        { "whole part of 19 digits", "[9999999999999999999]", false },
        { "negative whole part of 19 digits", "{\"size\": -8888888888888888888}", false },
        { "long whole part before a point", "[88888888888888888888888.5]", false },
        { "long fraction, exponents of 9 digits", "[0.12345678901234567890123, 1e-123456789, 2E+000000001, 3e9]", true },
        { "exponent of 10 digits", "[1e1234567890]", false },
        { "negative exponent of 10 digits", "[1.5E-1234567890]", false },
        { "long digit runs inside strings", "[\"12345678901234567890\", '12345678901234567890']", true },
        { "minus, white space and digits", "[-5, - \t 7, 1e-5]", true },
        { "minus before a quoted digit run", "{\"channel\": -\v\v \"" + repeated ("5", 100) + "\"}", false },
        { "minus before a letter", "[-x]", false },
        { "minus at the end", "[1, -", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::var parsed;
        EXPECT_EQ (ReplyText::parseJson (c.text, parsed).wasOk(), c.parses);
    }
}

// Found by the catalog fuzzer: the framework's conversion of malformed UTF-8
// read past the end of the reply.
TEST (reply, RepliesThatAreNotUtf8AreNotRead)
{
    const struct { const char* name; std::string bytes; bool readable; const char* text; } cases[] {
        { "plain", "{\"ok\": true}", true, "{\"ok\": true}" },
        { "with a byte-order mark", "\xef\xbb\xbf[1]", true, "[1]" },
        { "two-byte character", "\"\xc3\xb6\"", true, "\"\xc3\xb6\"" },
        { "ends in 0xff", std::string ("{\"error\": \"No such") + std::string (60, '\xff'), false, "" },
        { "cut-off character", "[\"\xe2\x82", false, "" },
        { "stray continuation byte", "[\x80]", false, "" },
        { "overlong lead byte", "[\xf8\x88\x80\x80\x80]", false, "" },
        { "overlong dot", "[\"\xc0\xae\"]", false, "" },
        { "zero byte", std::string ("[1]\0[2]", 7), false, "" },
        { "overlong zero byte", "[1]\xc0\x80[2]", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream reply (c.bytes.data(), c.bytes.size(), false);
        juce::String text ("before");

        EXPECT_EQ (ReplyText::read (reply, text), c.readable);
        EXPECT_EQ (text, juce::String::fromUTF8 (c.text));
    }
}

// Writers that keep to ASCII escape a character beyond the basic plane as a
// pair of halves; the reply means the one character.
TEST (reply, EscapedSurrogatePairsAreOneCharacter)
{
    const juce::String keyboard (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9"));
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));

    const struct { const char* name; juce::String json; bool parses; juce::String text; } cases[] {
        { "a pair", R"(["\uD83C\uDFB9"])", true, keyboard },
        { "a pair in small letters, among other text", R"(["a\ud83c\udfb9\u00e9b"])", true, "a" + keyboard + eAcute + "b" },
        { "two pairs side by side", R"(["\uD83C\uDFB9\uD83C\uDFB9"])", true, keyboard + keyboard },
        { "a pair in single quotes", R"(['\uD83C\uDFB9'])", true, keyboard },
        { "an escaped backslash before what looks like a pair", R"(["\\uD83C\uDFB9"])", false, {} },
        { "an escaped backslash before a high half's text", R"(["\\uD83C"])", true, "\\uD83C" },
        { "escaped characters of the basic plane", R"(["\u00e9\u0041\"\/"])", true, eAcute + "A\"/" },
        { "a lone high half", R"(["\uD83C"])", false, {} },
        { "a high half before another escape", R"(["\uD83C\u0041"])", false, {} },
        { "a high half before plain text", R"(["\uD83Cx"])", false, {} },
        { "two high halves", R"(["\uD83C\uD83C"])", false, {} },
        { "a lone low half", R"(["\uDFB9"])", false, {} },
        { "the halves the wrong way round", R"(["\uDFB9\uD83C"])", false, {} },
        { "a high half at the end of the text", R"(["\uD83C)", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::var parsed;
        ASSERT_EQ (ReplyText::parseJson (c.json, parsed).wasOk(), c.parses);

        if (c.parses)
            EXPECT_EQ (parsed[0].toString(), c.text);
    }

    juce::var parsed;
    ASSERT_TRUE (ReplyText::parseJson (R"({"\uD83C\uDFB9": 1})", parsed).wasOk());
    EXPECT_TRUE (parsed.hasProperty (juce::Identifier (keyboard)));
}

// UTF-8 forbids encoding a half on its own, but the framework's reader lets
// one through.
TEST (reply, AHalfWrittenAsUtf8IsNotRead)
{
    const std::string halfAsUtf8 = "[\"\xed\xa0\xbc\"]";
    juce::MemoryInputStream reply (halfAsUtf8.data(), halfAsUtf8.size(), false);
    juce::String text;
    juce::var parsed;

    EXPECT_FALSE (ReplyText::read (reply, text) && ReplyText::parseJson (text, parsed).wasOk());
}
