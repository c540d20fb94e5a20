#include "look/Pixels.h"

#include "look/Pill.h"

namespace
{

const juce::Colour green (0xFF7FC793);
const auto tint = green.withAlpha ((juce::uint8) 0x21);

} // namespace

TEST (look, pillIsTextWidthPlusThirtyTwoWithItsDotAndTint)
{
    auto image = blankImage (200, 30);
    juce::Graphics g (image);
    auto width = drawPill (g, 4.0f, 3.0f, "Up to date", green);

    ASSERT_GT (width, 32.0f);
    ASSERT_EQ (width, std::floor (width));
    auto right = 4 + (int) width;

    EXPECT_TRUE (pixelIs (image, 4 + 4, 3 + 10, tint)) << "left end";
    EXPECT_TRUE (pixelIs (image, 4 + 12, 3 + 10, green)) << "dot";
    EXPECT_TRUE (pixelIs (image, right - 3, 3 + 10, tint)) << "right end, past the text";
    EXPECT_EQ (alphaAt (image, right, 3 + 10), 0);
    EXPECT_EQ (alphaAt (image, 4 + 12, 3 + 23), 0) << "22 high";

    bool textIsLighterThanTheDot = false;

    for (int x = 4 + 22; x < right - 6; ++x)
        if (storedPixel (image, x, 3 + 11).getRed() > green.getRed())
            textIsLighterThanTheDot = true;

    EXPECT_TRUE (textIsLighterThanTheDot);
}

TEST (look, emptyPillIsThirtyTwoByTwentyTwoWithItsDot)
{
    auto image = blankImage (60, 30);
    juce::Graphics g (image);

    EXPECT_EQ (drawPill (g, 0.0f, 0.0f, {}, green), 32.0f);
    EXPECT_TRUE (pixelIs (image, 12, 10, green));
    EXPECT_TRUE (pixelIs (image, 30, 10, tint));
    EXPECT_EQ (alphaAt (image, 32, 10), 0);
}
