#pragma once

#include "look/QuenlorAssets.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's dark, flat look-and-feel: pill buttons in the accent
    colour, a square check box, thin scroll-bar thumbs, dark menus and
    tooltips, all text in the embedded fonts. */
class ManagerLook final : public juce::LookAndFeel_V4
{
public:
    ManagerLook();
    ~ManagerLook() override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                        bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool highlighted, bool down) override;

    juce::Font getPopupMenuFont() override;

    /** The accent-coloured ring around the control that has the keyboard focus. */
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

private:
    juce::SharedResourcePointer<Quenlor::Assets> assets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagerLook)
};
