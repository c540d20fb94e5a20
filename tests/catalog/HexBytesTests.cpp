#include "catalog/HexBytes.h"

#include <gtest/gtest.h>

TEST (catalog, HexDecodesOnlyLowerCaseOfTheExactLength)
{
    struct Case { const char* text; bool accepted; };
    const Case cases[] {
        { "00ff7a10", true },
        { "  00ff7a10\n", true },
        { "\t00ff7a10 \r\n", true },
        { "00FF7A10", false },
        { "00ff7a1", false },
        { "00ff7a1000", false },
        { "00ff 7a10", false },
        { "00ff7g10", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        unsigned char out[4] { 1, 2, 3, 4 };
        EXPECT_EQ (bytesFromHex (c.text, out, 4), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ (out[0], 0x00); EXPECT_EQ (out[1], 0xff); EXPECT_EQ (out[2], 0x7a); EXPECT_EQ (out[3], 0x10);
        }
        else
        {
            EXPECT_EQ (out[0], 1); EXPECT_EQ (out[3], 4);
        }
    }
}
