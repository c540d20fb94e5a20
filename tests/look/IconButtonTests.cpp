#include "look/Pixels.h"

#include "look/IconButton.h"

namespace
{

const juce::Colour glyphAtRest (0xFFA3A9B5);
const juce::Colour glyphHighlighted (0xFFEEF0F3);

// 28 x 28, so the glyph is centred on (14, 14).
juce::Image paintIcon (IconButton::Glyph glyph, juce::Button::ButtonState state, bool enabled = true)
{
    IconButton button (glyph);
    button.setSize (28, 28);
    button.setState (state);
    button.setEnabled (enabled);
    return paintedImage (button);
}

int runsOfInkOnRow (const juce::Image& image, int y)
{
    int runs = 0;
    bool inRun = false;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        auto ink = alphaAt (image, x, y) > 0;
        runs += ink && ! inRun ? 1 : 0;
        inRun = ink;
    }

    return runs;
}

} // namespace

TEST (look, moreShowsThreeDotsFiveAndAHalfApart)
{
    auto image = paintIcon (IconButton::Glyph::more, juce::Button::buttonNormal);

    EXPECT_TRUE (pixelIs (image, 8, 13, glyphAtRest));
    EXPECT_TRUE (pixelIs (image, 13, 13, glyphAtRest));
    EXPECT_TRUE (pixelIs (image, 19, 13, glyphAtRest));
    EXPECT_EQ (runsOfInkOnRow (image, 13), 3);
    EXPECT_EQ (alphaAt (image, 14, 10), 0);
}

TEST (look, refreshShowsAnOpenArcWithAnArrowheadAtItsEnd)
{
    auto image = paintIcon (IconButton::Glyph::refresh, juce::Button::buttonNormal);

    EXPECT_TRUE (pixelIs (image, 14, 20, glyphAtRest)) << "six o'clock";
    EXPECT_TRUE (pixelIs (image, 7, 13, glyphAtRest)) << "nine o'clock";
    EXPECT_TRUE (pixelIs (image, 20, 14, glyphAtRest)) << "three o'clock";
    EXPECT_EQ (alphaAt (image, 17, 8), 0) << "the gap between one o'clock and the end";
    EXPECT_EQ (alphaAt (image, 14, 14), 0) << "the centre";
    EXPECT_TRUE (pixelIs (image, 12, 6, glyphAtRest)) << "inside the arrowhead";
    EXPECT_GT (alphaAt (image, 14, 6), 0xC0) << "towards the arrowhead's tip, where the arc does not reach";
}

TEST (look, iconButtonHighlightsPressesAndDims)
{
    auto rest = paintIcon (IconButton::Glyph::more, juce::Button::buttonNormal);
    EXPECT_EQ (alphaAt (rest, 14, 2), 0) << "no background at rest";

    auto over = paintIcon (IconButton::Glyph::more, juce::Button::buttonOver);
    EXPECT_TRUE (pixelIs (over, 14, 2, juce::Colour (0x1AFFFFFF)));
    EXPECT_TRUE (pixelIs (over, 13, 13, glyphHighlighted));
    EXPECT_EQ (alphaAt (over, 0, 0), 0) << "rounded corners";

    auto down = paintIcon (IconButton::Glyph::refresh, juce::Button::buttonDown);
    EXPECT_TRUE (pixelIs (down, 14, 2, juce::Colour (0x0FFFFFFF)));
    EXPECT_TRUE (pixelIs (down, 14, 20, glyphHighlighted));

    auto disabled = paintIcon (IconButton::Glyph::more, juce::Button::buttonNormal, false);
    EXPECT_TRUE (pixelIs (disabled, 13, 13, glyphAtRest.withAlpha ((juce::uint8) 0x66)));
}
