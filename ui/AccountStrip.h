#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The box under the header: the login code while a login waits for the
    browser, otherwise the account status or the invitation to log in (the
    strip, in the error colour for a failure). */
class AccountStrip final : public juce::Component
{
public:
    AccountStrip();

    void showCode (const juce::String& code);
    void showText (const juce::String& text, bool isError);

    /** Where the box goes, in the parent's coordinates. The component
        reaches a little beyond it, so that the panel's outline is drawn whole. */
    void placeBox (juce::Rectangle<int> box);

    /** Keeps the right end of the box free of text, for a button placed there. */
    void reserveRight (int width);

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void announce (const juce::String& title, const juce::String& description);
    void paintLoginCode (juce::Graphics&, juce::Rectangle<int> box) const;
    void paintStatus (juce::Graphics&, juce::Rectangle<int> box) const;

    juce::String code;
    juce::String text;
    bool error = false;
    int reservedRight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountStrip)
};
