#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the list's place shows when there are no rows: the loading text,
    "No products available yet.", or the card with the catalog's error
    (room is left under it for the "Get the new version" button). */
class ErrorCard final : public juce::Component
{
public:
    ErrorCard();

    void showLoading();
    void showNoProducts();
    void showError (const juce::String& message, bool tall, bool roomForButton);

    /** The card's top and height within the list's place, for the button under its text. */
    static int cardTop (int areaHeight, int cardHeight)     { return (juce::jmax (areaHeight, 0) - cardHeight) / 2; }
    static int cardHeight (bool tall)                       { return tall ? 128 : 110; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void showing (const juce::String& text, const juce::String& errorText, bool tall, bool roomForButton);

    juce::String plainText;
    juce::String error;
    bool tallCard = false;
    bool buttonRoom = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ErrorCard)
};
