#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small square button showing a glyph drawn from paths; its owner gives it a tooltip. */
class IconButton final : public juce::Button
{
public:
    enum class Glyph
    {
        refresh = 0,
        more = 1
    };

    explicit IconButton (Glyph glyphToShow);
    ~IconButton() override;

    const Glyph glyph;

    /** Called instead of a click when the user asks for the button's menu:
        a right-click (Control-click on a Mac), Shift+F10 while it has the
        keyboard focus, or a screen reader's show-menu action. Unset, those
        are plain clicks. */
    std::function<void()> onMenu;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintMore (juce::Graphics& g, float cx, float cy) const;
    void paintRefresh (juce::Graphics& g, float cx, float cy) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
