#include "ui/AccountStrip.h"
#include "look/Palette.h"
#include "ui/WindowFonts.h"

namespace
{
    constexpr int margin = 2;

    const juce::Colour codeFill    = Palette::accent.withAlpha ((juce::uint8) 0x1a);
    const juce::Colour codeOutline = Palette::accent.withAlpha ((juce::uint8) 0xbf);
    const juce::Colour stripText   = Palette::text.withAlpha ((juce::uint8) 0xcc);

    const char* const codeHint = "Log in in your browser, then type this code into the page that follows.";
}

AccountStrip::AccountStrip()
{
    setInterceptsMouseClicks (false, false);
}

void AccountStrip::showCode (const juce::String& newCode)
{
    code = newCode;
    text = {};
    error = false;
    announce ("Your login code " + code, codeHint);
    repaint();
}

void AccountStrip::showText (const juce::String& newText, bool isError)
{
    code = {};
    text = newText;
    error = isError;
    announce (text, {});
    repaint();
}

void AccountStrip::announce (const juce::String& title, const juce::String& description)
{
    if (title == getTitle() && description == getDescription())
        return;

    setTitle (title);
    setDescription (description);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

std::unique_ptr<juce::AccessibilityHandler> AccountStrip::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

void AccountStrip::placeBox (juce::Rectangle<int> box)
{
    setVisible (box.getWidth() >= 1 && box.getHeight() >= 1);
    setBounds (box.expanded (margin));
}

void AccountStrip::reserveRight (int width)
{
    if (width == reservedRight)
        return;

    reservedRight = width;
    repaint();
}

void AccountStrip::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().reduced (margin);

    if (code.isNotEmpty())
        paintLoginCode (g, box);
    else
        paintStatus (g, box);
}

void AccountStrip::paintLoginCode (juce::Graphics& g, juce::Rectangle<int> box) const
{
    const auto area = box.toFloat();
    const juce::Rectangle<float> panel (area.getX() + 0.5f, area.getY() + 0.5f,
                                        juce::jmax (area.getWidth() - 1.0f, 0.0f), juce::jmax (area.getHeight() - 1.0f, 0.0f));
    g.setColour (codeFill);
    g.fillRoundedRectangle (panel, 12.0f);
    g.setColour (codeOutline);
    g.drawRoundedRectangle (panel, 12.0f, 1.3f);

    const auto ax = box.getX(), ay = box.getY();
    const auto aw = box.getWidth(), ah = box.getHeight();
    const auto codeFont = WindowFonts::kerned (Quenlor::textOptions (34.0f, Quenlor::Weight::semiBold), 0.06f);
    const auto inner = juce::jmax (aw - 40, 0);
    const auto kw = juce::jmin (inner, (int) std::ceil (JuceCompat::getStringBounds (codeFont, code).getWidth()) + 8);

    g.setColour (Palette::accent);
    g.setFont (codeFont);
    g.drawText (code, juce::Rectangle<int> (ax + 20 + inner - kw, ay, kw, juce::jmax (ah, 0)),
                juce::Justification::centredRight, false);

    const auto rest = inner - kw;
    const auto tw = rest - juce::jmin (rest, 16);
    const auto ty = ay + (juce::jmax (ah, 0) - 40) / 2;

    g.setColour (Palette::text);
    g.setFont (WindowFonts::kerned (Quenlor::textOptions (14.5f, Quenlor::Weight::semiBold), 0.02f));
    g.drawText ("Your login code", juce::Rectangle<int> (ax + 20, ty, tw, 20), juce::Justification::centredLeft, true);

    g.setColour (Palette::muted);
    g.setFont (WindowFonts::regular (12.5f));
    g.drawFittedText (codeHint,
                      juce::Rectangle<int> (ax + 20, ty + 20, tw, 20), juce::Justification::centredLeft, 1);
}

void AccountStrip::paintStatus (juce::Graphics& g, juce::Rectangle<int> box) const
{
    const auto accent = error ? Palette::error : Palette::accent;

    g.setColour (accent.withAlpha ((juce::uint8) 0x17));
    g.fillRoundedRectangle (box.toFloat(), 10.0f);
    g.setColour (accent);
    g.fillEllipse ((float) (box.getX() + 16), (float) (box.getY() + box.getHeight() / 2 - 3), 6.0f, 6.0f);

    g.setColour (error ? Palette::error : stripText);
    g.setFont (WindowFonts::regular (13.0f));
    g.drawFittedText (text, juce::Rectangle<int> (box.getX() + 32, box.getY(), juce::jmax (box.getWidth() - 46 - reservedRight, 0),
                                                  box.getHeight()),
                      juce::Justification::centredLeft, 2);
}
