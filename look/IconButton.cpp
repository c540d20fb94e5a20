#include "look/IconButton.h"

IconButton::IconButton (Glyph glyphToShow)
    : juce::Button ({}), glyph (glyphToShow)
{
}

IconButton::~IconButton() = default;

// The menu opens as the button goes down, as context menus do; by the time
// a click reaches onClick, on the button's release, the system has already
// forgotten which mouse button it was.
void IconButton::mouseDown (const juce::MouseEvent& e)
{
    if (onMenu != nullptr && e.mods.isPopupMenu())
        onMenu();
    else
        juce::Button::mouseDown (e);
}

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    if (onMenu != nullptr && key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        onMenu();
        return true;
    }

    return juce::Button::keyPressed (key);
}

namespace
{
    // A button that a screen reader can press and ask for its menu; the
    // tooltip is its help, as for JUCE's own buttons.
    class IconButtonAccessibility final : public juce::AccessibilityHandler
    {
    public:
        explicit IconButtonAccessibility (IconButton& buttonToWrap)
            : juce::AccessibilityHandler (buttonToWrap, juce::AccessibilityRole::button, actionsOf (buttonToWrap)),
              button (buttonToWrap)
        {
        }

        juce::String getHelp() const override   { return button.getTooltip(); }

    private:
        static juce::AccessibilityActions actionsOf (IconButton& button)
        {
            return juce::AccessibilityActions()
                .addAction (juce::AccessibilityActionType::press, [&button] { button.triggerClick(); })
                .addAction (juce::AccessibilityActionType::showMenu, [&button]
                {
                    if (button.onMenu != nullptr)
                        button.onMenu();
                    else
                        button.triggerClick();
                });
        }

        IconButton& button;
    };
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return std::make_unique<IconButtonAccessibility> (*this);
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (highlighted || down)
    {
        g.setColour (juce::Colour (down ? 0x0FFFFFFFu : 0x1AFFFFFFu));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
    }

    auto colour = juce::Colour (highlighted ? 0xEEF0F3u : 0xA3A9B5u);
    g.setColour (colour.withAlpha ((juce::uint8) (isEnabled() ? 0xFF : 0x66)));

    auto cx = (float) getWidth() / 2.0f;
    auto cy = (float) getHeight() / 2.0f;

    if (glyph == Glyph::more)
        paintMore (g, cx, cy);
    else
        paintRefresh (g, cx, cy);
}

void IconButton::paintMore (juce::Graphics& g, float cx, float cy) const
{
    constexpr auto diameter = 3.2f;

    for (auto dx : { -5.5f, 0.0f, 5.5f })
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ cx + dx, cy }));
}

void IconButton::paintRefresh (juce::Graphics& g, float cx, float cy) const
{
    constexpr auto radius = 6.5f;
    constexpr auto endAngle = juce::MathConstants<float>::twoPi - 0.45f;

    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, 1.0f, endAngle, true);
    g.strokePath (arc, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The arrowhead sits on the arc's end: its tip 4.6 pixels further along
    // the clockwise tangent, its 6.8-pixel base across the arc.
    auto outward = juce::Point<float> (std::sin (endAngle), -std::cos (endAngle));
    auto along = juce::Point<float> (-outward.y, outward.x);
    auto end = juce::Point<float> (cx, cy) + outward * radius;

    juce::Path head;
    head.addTriangle (end + along * 4.6f, end + outward * 3.4f, end - outward * 3.4f);
    g.fillPath (head);
}
