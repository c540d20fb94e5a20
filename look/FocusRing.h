#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ring ManagerLook draws around the control that has the keyboard
    focus: a pill in the accent colour just outside the control. */
class FocusRing final : public juce::FocusOutline::OutlineWindowProperties
{
public:
    /** How far the ring's outer edge stands off the control, in pixels. */
    static constexpr int margin = 4;
    static constexpr float thickness = 2.0f;

    juce::Rectangle<int> getOutlineBounds (juce::Component& focused) override;
    void drawOutline (juce::Graphics& g, int width, int height) override;
};

/** Lets a control show the focus ring when it is reached with the keyboard.
    A click does not move the focus to it, so the ring never follows the mouse. */
void showFocusRing (juce::Component& control);
