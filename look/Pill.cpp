#include "look/Pill.h"
#include "look/Fonts.h"
#include "look/TextStyles.h"

float drawPill (juce::Graphics& g, float x, float y, const juce::String& text, juce::Colour colour)
{
    auto options = Quenlor::textOptions (12.0f, Quenlor::Weight::medium);
    auto textWidth = Fonts::widthOf (options, text);

    g.setColour (colour.withAlpha ((juce::uint8) 0x21));
    g.fillRoundedRectangle (x, y, textWidth + 32.0f, 22.0f, 11.0f);

    g.setColour (colour);
    g.fillEllipse (x + 10.0f, y + 8.0f, 6.0f, 6.0f);

    g.setFont (juce::Font (options));
    g.setColour (colour.interpolatedWith (juce::Colours::white, 0.25f));
    g.drawText (text, juce::Rectangle<float> (x + 22.0f, y, textWidth + 6.0f, 22.0f),
                juce::Justification::centredLeft, false);

    return textWidth + 32.0f;
}
