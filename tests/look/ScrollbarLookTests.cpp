#include "look/Pixels.h"

#include "look/ManagerLook.h"

namespace
{

juce::Image paintScrollbar (ManagerLook& look, bool vertical, int thumbStart, int thumbSize, bool over)
{
    juce::ScrollBar bar (vertical);
    auto image = vertical ? blankImage (12, 100) : blankImage (100, 12);
    juce::Graphics g (image);
    look.drawScrollbar (g, bar, 0, 0, image.getWidth(), image.getHeight(), vertical, thumbStart, thumbSize, over, false);
    return image;
}

} // namespace

TEST (look, scrollbarThumbIsInsetByTwoPixelsWithoutATrack)
{
    ManagerLook look;

    // Thumb 20..60 along the bar: drawn from 22 to 58, and from 2 to 10 across.
    auto vertical = paintScrollbar (look, true, 20, 40, false);
    EXPECT_TRUE (pixelIs (vertical, 6, 22, juce::Colour (0x2EFFFFFF)));
    EXPECT_TRUE (pixelIs (vertical, 6, 57, juce::Colour (0x2EFFFFFF)));
    EXPECT_TRUE (pixelIs (vertical, 2, 40, juce::Colour (0x2EFFFFFF)));
    EXPECT_TRUE (pixelIs (vertical, 9, 40, juce::Colour (0x2EFFFFFF)));
    EXPECT_EQ (alphaAt (vertical, 6, 21), 0);
    EXPECT_EQ (alphaAt (vertical, 6, 58), 0);
    EXPECT_EQ (alphaAt (vertical, 1, 40), 0);
    EXPECT_EQ (alphaAt (vertical, 10, 40), 0);
    EXPECT_EQ (alphaAt (vertical, 6, 5), 0) << "no track";

    auto horizontal = paintScrollbar (look, false, 20, 40, true);
    EXPECT_TRUE (pixelIs (horizontal, 22, 6, juce::Colour (0x52FFFFFF)));
    EXPECT_TRUE (pixelIs (horizontal, 57, 6, juce::Colour (0x52FFFFFF)));
    EXPECT_TRUE (pixelIs (horizontal, 40, 2, juce::Colour (0x52FFFFFF)));
    EXPECT_EQ (alphaAt (horizontal, 21, 6), 0);
    EXPECT_EQ (alphaAt (horizontal, 58, 6), 0);
    EXPECT_EQ (alphaAt (horizontal, 40, 1), 0);
}

TEST (look, scrollbarDrawsNothingVisibleForThumbsBelowFivePixels)
{
    ManagerLook look;

    for (auto size : { -3, 0, 3, 4 })
    {
        SCOPED_TRACE (size);
        EXPECT_TRUE (isBlank (paintScrollbar (look, true, 10, size, true)));
    }
}
