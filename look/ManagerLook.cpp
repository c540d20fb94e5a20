#include "look/ManagerLook.h"
#include "look/ButtonStyle.h"
#include "look/FocusRing.h"
#include "look/TextStyles.h"

namespace
{

juce::Rectangle<float> pillShape (const juce::Component& component)
{
    auto width = juce::jmax ((float) component.getWidth() - 1.0f, 0.0f);
    auto height = juce::jmax ((float) component.getHeight() - 1.0f, 0.0f);
    return { 0.5f, 0.5f, width, height };
}

} // namespace

ManagerLook::ManagerLook()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF1A1D24));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFEEF0F3));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x47F2A93B));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFF1A1D24));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFFEEF0F3));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xFF262A33));

    // Text the framework sets in its own default font (tooltips, message
    // texts) must not reach for a system font either.
    setDefaultSansSerifTypeface (assets->regularFace);
}

ManagerLook::~ManagerLook() = default;

void ManagerLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    if (thumbSize < 1)
        return;

    auto thumb = vertical
        ? juce::Rectangle<float> ((float) x + 2.0f, (float) thumbStart + 2.0f,
                                  (float) juce::jmax (width - 4, 0), (float) juce::jmax (thumbSize - 4, 0))
        : juce::Rectangle<float> ((float) thumbStart + 2.0f, (float) y + 2.0f,
                                  (float) juce::jmax (thumbSize - 4, 0), (float) juce::jmax (height - 4, 0));

    g.setColour (juce::Colour (mouseOver || mouseDown ? 0x52FFFFFFu : 0x2EFFFFFFu));
    g.fillRoundedRectangle (thumb, 2.0f);
}

void ManagerLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    auto shape = pillShape (button);
    auto cornerSize = shape.getHeight() * 0.5f;
    auto enabledAlpha = button.isEnabled() ? 1.0f : 0.4f;

    if (isPrimary (button))
    {
        auto face = down ? 0xCD8F31u : highlighted ? 0xF3B658u : 0xF2A93Bu;
        g.setColour (juce::Colour (face).withAlpha (enabledAlpha));
        g.fillRoundedRectangle (shape, cornerSize);
        return;
    }

    auto faceOpacity = down ? 0.04f : highlighted ? 0.12f : 0.06f;
    g.setColour (juce::Colours::white.withAlpha (faceOpacity * enabledAlpha));
    g.fillRoundedRectangle (shape, cornerSize);

    g.setColour (juce::Colour (0x3A3F4Au).withAlpha (enabledAlpha));
    g.drawRoundedRectangle (shape, cornerSize, 1.0f);
}

juce::Font ManagerLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return Quenlor::textOptions (buttonHeight < 28 ? 12.0f : 13.5f, Quenlor::Weight::medium);
}

void ManagerLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    auto colour = juce::Colour (isPrimary (button) ? 0x0B0C0Fu : 0xEEF0F3u);
    g.setColour (colour.withAlpha ((juce::uint8) (button.isEnabled() ? 0xFF : 0x80)));

    juce::Rectangle<int> area (8, 0, juce::jmax (button.getWidth() - 16, 0), juce::jmax (button.getHeight(), 0));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}

void ManagerLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool highlighted, bool)
{
    auto alpha = toggle.isEnabled() ? 1.0f : 0.5f;
    auto top = (float) (toggle.getHeight() - 16) * 0.5f;

    if (toggle.getToggleState())
    {
        g.setColour (juce::Colour (0xF2A93Bu).withAlpha (alpha));
        g.fillRoundedRectangle (1.0f, top, 16.0f, 16.0f, 4.5f);

        juce::Path tick;
        tick.startNewSubPath (5.0f, top + 8.5f);
        tick.lineTo (8.0f, top + 11.5f);
        tick.lineTo (13.0f, top + 5.0f);

        g.setColour (juce::Colour (0xFF0B0C0Fu));
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((highlighted ? 0.45f : 0.3f) * alpha));
        g.drawRoundedRectangle (1.5f, top + 0.5f, 15.0f, 15.0f, 4.5f, 1.2f);
    }

    g.setFont (Quenlor::textOptions (13.0f, Quenlor::Weight::regular));
    g.setColour (juce::Colour (0xA3A9B5u).withAlpha (alpha));
    juce::Rectangle<int> label (25, 0, juce::jmax (toggle.getWidth() - 25, 0), toggle.getHeight());
    g.drawFittedText (toggle.getButtonText(), label, juce::Justification::centredLeft, 1);
}

juce::Font ManagerLook::getPopupMenuFont()
{
    return Quenlor::textOptions (14.0f, Quenlor::Weight::regular);
}

std::unique_ptr<juce::FocusOutline> ManagerLook::createFocusOutlineForComponent (juce::Component&)
{
    return std::make_unique<juce::FocusOutline> (std::make_unique<FocusRing>());
}
