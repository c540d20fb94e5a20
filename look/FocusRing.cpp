#include "look/FocusRing.h"
#include "look/Palette.h"

juce::Rectangle<int> FocusRing::getOutlineBounds (juce::Component& focused)
{
    return focused.getScreenBounds().expanded (margin);
}

void FocusRing::drawOutline (juce::Graphics& g, int width, int height)
{
    const auto ring = juce::Rectangle<float> ((float) width, (float) height).reduced (thickness * 0.5f);
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (ring, ring.getHeight() * 0.5f, thickness);
}

void showFocusRing (juce::Component& control)
{
    control.setHasFocusOutline (true);
    control.setMouseClickGrabsKeyboardFocus (false);
}
