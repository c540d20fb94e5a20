#include "ui/Header.h"
#include "look/FocusRing.h"
#include "look/Fonts.h"
#include "look/Palette.h"
#include "look/QuenlorAssets.h"
#include "ui/WindowFonts.h"

namespace
{
    const juce::Colour divider    = Palette::outline;
    const juce::Colour betaFill   = Palette::error.withAlpha ((juce::uint8) 0x29);
    const juce::Colour avatarFill = Palette::accent.withAlpha ((juce::uint8) 0x33);
}

Header::Header()
{
    setInterceptsMouseClicks (false, true);

    refreshButton.setTooltip ("Refresh");
    refreshButton.setTitle ("Refresh");
    addAndMakeVisible (refreshButton);

    accountButton.setButtonText ("Log in");
    addAndMakeVisible (accountButton);

    showFocusRing (refreshButton);
    showFocusRing (accountButton);
}

void Header::show (bool beta, const juce::String& email)
{
    if (beta == betaChannel && email == shownEmail)
        return;

    betaChannel = beta;
    shownEmail = email;
    repaint();
}

void Header::setAccountButtonWide (bool wide)
{
    if (wide == wideAccountButton)
        return;

    wideAccountButton = wide;
    resized();
}

void Header::resized()
{
    const auto by = (getHeight() - 32) / 2;
    auto c = juce::jmax (getWidth() - 48, 0);

    const auto refreshWidth = juce::jmin (c, 32);
    refreshButton.setBounds (24 + c - refreshWidth, by, refreshWidth, 32);
    c -= refreshWidth;
    c -= juce::jmin (c, 8);

    const auto accountWidth = juce::jmin (c, wideAccountButton ? 112 : 84);
    accountButton.setBounds (24 + c - accountWidth, by, accountWidth, 32);
}

void Header::paint (juce::Graphics& g)
{
    const juce::SharedResourcePointer<Quenlor::Assets> assets;
    auto iw = 0.0f;

    if (auto* wordmark = assets->wordmark.get())
    {
        const auto bounds = wordmark->getDrawableBounds();
        iw = bounds.getHeight() > 0.0f ? 17.0f * bounds.getWidth() / bounds.getHeight() : 0.0f;
        wordmark->drawWithin (g, { 24.0f, 28.5f, iw, 17.0f },
                              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

    const auto ri = juce::roundToInt (iw);
    g.setColour (divider);
    g.fillRect (juce::Rectangle<float> ((float) (ri + 38), 28.0f, 1.0f, 20.0f));

    const auto title = WindowFonts::kerned (Quenlor::display (14.0f), 0.06f);
    g.setColour (Palette::text);
    g.setFont (title);
    g.drawText ("PLUGINS", juce::Rectangle<int> (ri + 53, 26, 200, 24), juce::Justification::centredLeft, true);
    auto tx = ri + 53 + (int) std::ceil (JuceCompat::getStringBounds (title, "PLUGINS").getWidth());

    if (betaChannel)
    {
        const juce::Rectangle<float> badge ((float) (tx + 10), 28.5f, 44.0f, 19.0f);
        g.setColour (betaFill);
        g.fillRoundedRectangle (badge, 5.0f);
        g.setColour (Palette::error);
        g.setFont (WindowFonts::kerned (Quenlor::textOptions (10.5f, Quenlor::Weight::semiBold), 0.08f));
        g.drawText ("BETA", badge, juce::Justification::centred, true);
        tx += 54;
    }

    if (shownEmail.isNotEmpty())
        paintEmail (g, tx);

    g.setColour (Palette::line);
    g.fillRect (juce::Rectangle<int> (0, 75, getWidth(), 1));
}

void Header::paintEmail (juce::Graphics& g, int textRight) const
{
    const auto emailOptions = Quenlor::textOptions (13.0f, Quenlor::Weight::regular);
    const auto bx = accountButton.getX();
    const auto ew = juce::jmin ((int) Fonts::widthOf (emailOptions, shownEmail) + 2, bx - textRight - 72);

    // An address that can't be shown readably is not shown at all, nor its avatar.
    if (ew <= 40)
        return;

    const auto lx = bx - ew - 14;
    g.setColour (Palette::muted);
    g.setFont (juce::Font (emailOptions));
    g.drawText (shownEmail, juce::Rectangle<int> (lx, 0, ew, 76), juce::Justification::centredRight, true);

    const juce::Rectangle<float> avatar ((float) (lx - 34), 25.0f, 26.0f, 26.0f);
    g.setColour (avatarFill);
    g.fillEllipse (avatar);
    g.setColour (Palette::accent);
    g.setFont (WindowFonts::semiBold (13.0f));
    g.drawText (shownEmail.substring (0, 1).toUpperCase(), avatar, juce::Justification::centred, false);
}
