#include "look/Pixels.h"

#include "look/IconButton.h"
#include "support/MessagePump.h"
#include "support/PeerInput.h"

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

// Clicks and keys reach the button as the system hands them to its window:
// by the time a click ends, the system has forgotten which mouse button it was.
TEST (look, iconButtonAsksForItsMenuOnARightClickShiftF10OrAScreenReader)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    struct Case
    {
        const char* what;
        bool offersMenu;
        std::function<void (IconButton&)> act;
        const char* heard;
    };

    const auto click = [] (juce::ModifierKeys buttons)
    {
        return [buttons] (IconButton& button) { clickThroughPeer (button, { 16, 16 }, buttons); };
    };

    const auto key = [] (juce::KeyPress keyPress)
    {
        return [keyPress] (IconButton& button)
        {
            button.getPeer()->handleKeyPress (keyPress);
        };
    };

    const auto screenReader = [] (juce::AccessibilityActionType action)
    {
        return [action] (IconButton& button)
        {
            button.getAccessibilityHandler()->getActions().invoke (action);
        };
    };

    const auto shiftF10 = juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);

    const Case cases[] = {
        { "a click",                       true,  click (left),   "click" },
        { "a right-click",                 true,  click (right),  "menu" },
        { "a right-click without a menu",  false, click (right),  "click" },
        { "Return",                        true,  key (juce::KeyPress (juce::KeyPress::returnKey)), "click" },
        { "Shift+F10",                     true,  key (shiftF10), "menu" },
        { "Shift+F10 without a menu",      false, key (shiftF10), "" },
        { "a screen reader's press",       true,  screenReader (juce::AccessibilityActionType::press),    "click" },
        { "a screen reader's show-menu",   true,  screenReader (juce::AccessibilityActionType::showMenu), "menu" },
    };

    for (const auto& c : cases)
    {
        IconButton button (IconButton::Glyph::refresh);
        button.setBounds (300, 300, 32, 32);
        button.setVisible (true);
        button.addToDesktop (0);
        ASSERT_NE (button.getPeer(), nullptr);

        button.toFront (true);
        pumpMessagesUntil ([&] { return button.getPeer()->isFocused(); });
        button.grabKeyboardFocus();

        juce::StringArray heard;
        button.onClick = [&] { heard.add ("click"); };

        if (c.offersMenu)
            button.onMenu = [&] { heard.add ("menu"); };

        c.act (button);
        pumpPostedMessages();
        EXPECT_EQ (heard.joinIntoString (" "), juce::String (c.heard)) << c.what;
    }
}
