#include "ui/Footer.h"
#include "look/Palette.h"
#include "ui/WindowFonts.h"

Footer::Footer()
{
    setInterceptsMouseClicks (false, false);
}

void Footer::show (const juce::String& versionLine, const juce::String& underWay)
{
    if (versionLine == left && underWay == right)
        return;

    left = versionLine;
    right = underWay;
    repaint();
}

void Footer::paint (juce::Graphics& g)
{
    const juce::Rectangle<int> area (24, 0, juce::jmax (getWidth() - 48, 0), juce::jmax (getHeight(), 6) - 6);

    g.setColour (Palette::faint);
    g.setFont (WindowFonts::regular (11.5f));
    g.drawText (left, area, juce::Justification::centredLeft, true);

    if (right.isNotEmpty())
        g.drawText (right, area, juce::Justification::centredRight, true);
}
