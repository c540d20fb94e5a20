#include "platform/NameFolding.h"

#include <gtest/gtest.h>

// Pairs of names that the Mac's file system takes for one file, and pairs it
// keeps apart.
TEST (platform, namesFoldAsTheMacComparesThem)
{
    const struct { const char* a; const char* b; bool same; } cases[] {
        { "MySynth.vst3", "MYSYNTH.VST3", true },
        { "Caf\xc3\xa9", "Cafe\xcc\x81", true },                        // composed and decomposed
        { "CAF\xc3\x89", "cafe\xcc\x81", true },                        // and in another case
        { "Stra\xc3\x9f" "e", "STRASSE", true },                        // full folding: one letter to two
        { "\xe1\xba\x9e", "ss", true },                                 // capital sharp s
        { "\xce\xa3\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82", "\xcf\x83\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x83", true }, // final sigma
        { "\xe2\x84\xab", "\xc3\xa5", true },                           // the angstrom sign and a ring
        { "\xef\xac\x81le", "FILE", true },                             // a ligature
        { "o\xcc\x88\xcc\xa3", "o\xcc\xa3\xcc\x88", true },             // marks in either order
        { "Cafe", "Caf\xc3\xa9", false },
        { "\xe6\x97\xa5", "\xe6\x9c\x88", false },
        { "a b", "ab", false },
        { "\xef\xbd\x81", "a", false },                                 // a full-width letter stays itself
    };

    for (const auto& c : cases)
    {
        const auto a = juce::String::fromUTF8 (c.a), b = juce::String::fromUTF8 (c.b);
        SCOPED_TRACE (a + " / " + b);
        EXPECT_EQ (Platform::sameFoldedName (a, b), c.same);
        EXPECT_EQ (Platform::foldedName (a) == Platform::foldedName (b), c.same);
    }

    EXPECT_EQ (Platform::foldedName ("Plain-Name_1.vst3"), "plain-name_1.vst3");
}
