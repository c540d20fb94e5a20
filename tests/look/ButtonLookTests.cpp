#include "look/Pixels.h"

#include "look/ButtonStyle.h"
#include "look/ManagerLook.h"

namespace
{

struct FaceCase
{
    const char* style;
    juce::Button::ButtonState state;
    bool enabled;
    juce::Colour face;
};

// The face is checked at (50, 3), inside the pill and clear of the outline.
const FaceCase faceCases[] = {
    { "primary", juce::Button::buttonNormal, true, juce::Colour (0xFFF2A93B) },
    { "primary", juce::Button::buttonOver, true, juce::Colour (0xFFF3B658) },
    { "primary", juce::Button::buttonDown, true, juce::Colour (0xFFCD8F31) },
    { "primary", juce::Button::buttonNormal, false, juce::Colour (0x66F2A93B) },
    { "secondary", juce::Button::buttonNormal, true, juce::Colours::white.withAlpha ((juce::uint8) 15) },
    { "secondary", juce::Button::buttonOver, true, juce::Colours::white.withAlpha ((juce::uint8) 31) },
    { "secondary", juce::Button::buttonDown, true, juce::Colours::white.withAlpha ((juce::uint8) 10) },
    { "secondary", juce::Button::buttonNormal, false, juce::Colours::white.withAlpha ((juce::uint8) 6) },
    { "", juce::Button::buttonOver, true, juce::Colours::white.withAlpha ((juce::uint8) 31) },
    { "tertiary", juce::Button::buttonNormal, true, juce::Colours::white.withAlpha ((juce::uint8) 15) },
};

juce::Image paintButton (ManagerLook& look, juce::TextButton& button, juce::Button::ButtonState state, bool enabled)
{
    button.setLookAndFeel (&look);
    button.setSize (100, 28);
    button.setState (state);
    button.setEnabled (enabled);
    return paintedImage (button);
}

juce::PixelARGB mostOpaquePixel (const juce::Image& image)
{
    juce::PixelARGB best;
    best.setARGB (0, 0, 0, 0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (storedPixel (image, x, y).getAlpha() > best.getAlpha())
                best = storedPixel (image, x, y);

    return best;
}

} // namespace

TEST (look, buttonFacesFollowStyleStateAndEnablement)
{
    ManagerLook look;

    for (auto& c : faceCases)
    {
        SCOPED_TRACE (juce::String (c.style) + " state " + juce::String ((int) c.state) + (c.enabled ? "" : " disabled"));
        juce::TextButton button;
        setButtonStyle (button, c.style);
        auto image = paintButton (look, button, c.state, c.enabled);

        EXPECT_TRUE (pixelIs (image, 50, 3, c.face));
        EXPECT_EQ (alphaAt (image, 0, 0), 0) << "the ends are fully round";
    }
}

TEST (look, nonPrimaryButtonsHaveAnOutlineThatFadesWhenDisabled)
{
    ManagerLook look;

    for (auto enabled : { true, false })
    {
        juce::TextButton button;
        auto image = paintButton (look, button, juce::Button::buttonNormal, enabled);
        EXPECT_TRUE (pixelIs (image, 50, 0, juce::Colour (0x3A3F4Au).withAlpha ((juce::uint8) (enabled ? 255 : 102))));
        EXPECT_TRUE (pixelIs (image, 50, 27, juce::Colour (0x3A3F4Au).withAlpha ((juce::uint8) (enabled ? 255 : 102))));
    }

    juce::TextButton primary;
    setButtonStyle (primary, "primary");
    auto image = paintButton (look, primary, juce::Button::buttonNormal, true);
    EXPECT_TRUE (pixelIs (image, 50, 0, juce::Colour (0x80F2A93Bu))) << "half covered by the face, no outline";
}

TEST (look, unstyledAndNullStyledButtonsDrawAsSecondary)
{
    ManagerLook look;
    juce::TextButton button;
    setButtonStyle (button, "primary");
    setButtonStyle (button, nullptr);

    ASSERT_TRUE (button.getProperties().contains ("style"));
    EXPECT_EQ (button.getProperties()["style"].toString(), "");

    auto image = paintButton (look, button, juce::Button::buttonNormal, true);
    EXPECT_TRUE (pixelIs (image, 50, 3, juce::Colours::white.withAlpha ((juce::uint8) 15)));
}

TEST (look, buttonTextIsMediumTwelveBelowTwentyEightPixelsElseThirteenAndAHalf)
{
    ManagerLook look;
    juce::TextButton button;

    auto small = look.getTextButtonFont (button, 27);
    auto large = look.getTextButtonFont (button, 28);

    EXPECT_FLOAT_EQ (small.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (large.getHeight(), 13.5f);
    EXPECT_EQ (large.getTypefacePtr()->getName(), "Inter");
    EXPECT_EQ (large.getTypefacePtr()->getStyle(), "Medium");
}

TEST (look, buttonTextColourDependsOnStyleAndHalvesWhenDisabled)
{
    struct Case
    {
        const char* style;
        bool enabled;
        juce::Colour text;
    };

    const Case cases[] = {
        { "primary", true, juce::Colour (0xFF0B0C0F) },
        { "primary", false, juce::Colour (0x800B0C0F) },
        { "secondary", true, juce::Colour (0xFFEEF0F3) },
        { "secondary", false, juce::Colour (0x80EEF0F3) },
    };

    ManagerLook look;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + (c.enabled ? "" : " disabled"));
        juce::TextButton button ("Install");
        setButtonStyle (button, c.style);
        button.setSize (100, 28);
        button.setEnabled (c.enabled);

        // The text alone, so that the most opaque pixel is the inside of a glyph.
        auto image = blankImage (100, 28);
        juce::Graphics g (image);
        look.drawButtonText (g, button, false, false);

        auto glyph = mostOpaquePixel (image);
        auto wanted = c.text.getPixelARGB();
        EXPECT_EQ (glyph.getAlpha(), wanted.getAlpha());
        EXPECT_NEAR (glyph.getRed(), wanted.getRed(), 1);
        EXPECT_NEAR (glyph.getBlue(), wanted.getBlue(), 1);
    }
}
