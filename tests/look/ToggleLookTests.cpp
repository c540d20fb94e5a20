#include "look/Pixels.h"

#include "look/ManagerLook.h"

namespace
{

// A toggle 24 high puts the box's top at 4: the box spans (1, 4) to (17, 20)
// and the tick runs (5, 12.5), (8, 15.5), (13, 9).
juce::Image paintToggle (ManagerLook& look, bool ticked, juce::Button::ButtonState state, bool enabled)
{
    juce::ToggleButton toggle ("Standalone app");
    toggle.setLookAndFeel (&look);
    toggle.setSize (140, 24);
    toggle.setToggleState (ticked, juce::dontSendNotification);
    toggle.setState (state);
    toggle.setEnabled (enabled);
    return paintedImage (toggle);
}

} // namespace

TEST (look, tickedBoxIsAnAccentSquareWithADarkTick)
{
    ManagerLook look;

    auto image = paintToggle (look, true, juce::Button::buttonNormal, true);
    EXPECT_TRUE (pixelIs (image, 2, 11, juce::Colour (0xFFF2A93B)));
    EXPECT_TRUE (pixelIs (image, 14, 17, juce::Colour (0xFFF2A93B)));
    EXPECT_TRUE (pixelIs (image, 10, 12, juce::Colour (0xFF0B0C0F))) << "on the tick's long stroke";
    EXPECT_EQ (alphaAt (image, 9, 2), 0) << "above the box";

    auto disabled = paintToggle (look, true, juce::Button::buttonNormal, false);
    EXPECT_TRUE (pixelIs (disabled, 2, 11, juce::Colour (0x80F2A93B)));
    EXPECT_TRUE (pixelIs (disabled, 10, 12, juce::Colour (0xFF0B0C0F))) << "the tick stays opaque";
}

TEST (look, untickedBoxIsAFaintOutlineThatBrightensUnderTheMouse)
{
    struct Case
    {
        juce::Button::ButtonState state;
        bool enabled;
        int alpha;
    };

    // White at 0.3, 0.45 under the mouse, and half of 0.3 when disabled.
    const Case cases[] = {
        { juce::Button::buttonNormal, true, 77 },
        { juce::Button::buttonOver, true, 115 },
        { juce::Button::buttonNormal, false, 38 },
    };

    ManagerLook look;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.alpha);
        auto image = paintToggle (look, false, c.state, c.enabled);

        EXPECT_NEAR (alphaAt (image, 1, 12), c.alpha, 1) << "left edge";
        EXPECT_NEAR (alphaAt (image, 9, 4), c.alpha, 1) << "top edge";
        EXPECT_NEAR (storedPixel (image, 1, 12).getRed(), alphaAt (image, 1, 12), 1) << "white";
        EXPECT_EQ (alphaAt (image, 9, 12), 0) << "the box is empty";
    }
}
