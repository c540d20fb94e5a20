#include "ui/ErrorCard.h"
#include "look/Palette.h"
#include "ui/WindowFonts.h"

namespace
{
    const juce::Colour errorCircle = Palette::error.withAlpha ((juce::uint8) 0x29);
}

ErrorCard::ErrorCard()
{
    setInterceptsMouseClicks (false, false);
}

void ErrorCard::showLoading()
{
    showing ("Loading your products" + WindowFonts::ellipsis, {}, false, false);
}

void ErrorCard::showNoProducts()
{
    showing ("No products available yet.", {}, false, false);
}

void ErrorCard::showError (const juce::String& message, bool tall, bool roomForButton)
{
    showing ({}, message, tall, roomForButton);
}

void ErrorCard::showing (const juce::String& text, const juce::String& errorText, bool tall, bool roomForButton)
{
    if (text == plainText && errorText == error && tall == tallCard && roomForButton == buttonRoom)
        return;

    plainText = text;
    error = errorText;
    tallCard = tall;
    buttonRoom = roomForButton;
    setTitle (error.isNotEmpty() ? error : plainText);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);

    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ErrorCard::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

void ErrorCard::paint (juce::Graphics& g)
{
    const auto cx = 40;
    const auto cw = juce::jmax (getWidth(), 92) - 92;
    const auto height = juce::jmax (getHeight(), 0);

    if (error.isEmpty())
    {
        g.setColour (Palette::faint);
        g.setFont (WindowFonts::regular (14.5f));
        g.drawText (plainText, juce::Rectangle<int> (cx, 0, cw, height), juce::Justification::centred, true);
        return;
    }

    const auto cardH = cardHeight (tallCard);
    const auto cardY = cardTop (height, cardH);
    const juce::Rectangle<float> circle ((float) (cx + (cw - 34) / 2), (float) cardY, 34.0f, 34.0f);

    g.setColour (errorCircle);
    g.fillEllipse (circle);
    g.setColour (Palette::error);
    g.setFont (WindowFonts::semiBold (19.0f));
    g.drawText ("!", circle, juce::Justification::centred, false);

    g.setColour (Palette::text);
    g.setFont (WindowFonts::regular (14.5f));
    g.drawFittedText (error, juce::Rectangle<int> (cx, cardY + 46, cw, cardH - 46 - (buttonRoom ? 42 : 0)),
                      juce::Justification::centredTop, buttonRoom ? 2 : 3);
}
