#include "ui/Header.h"
#include "look/ButtonStyle.h"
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

    juce::Font titleFont()
    {
        return WindowFonts::kerned (Quenlor::display (14.0f), 0.06f);
    }

    // The wordmark's width when drawn 17 high; 0 without one.
    float wordmarkWidth (const juce::Drawable* wordmark)
    {
        if (wordmark == nullptr)
            return 0.0f;

        const auto bounds = wordmark->getDrawableBounds();
        return bounds.getHeight() > 0.0f ? 17.0f * bounds.getWidth() / bounds.getHeight() : 0.0f;
    }

    juce::String updateAllText (int count)
    {
        return "Update all (" + juce::String (count) + ")";
    }
}

Header::Header()
{
    setInterceptsMouseClicks (false, true);

    refreshButton.setTooltip ("Refresh");
    refreshButton.setTitle ("Refresh");
    addAndMakeVisible (refreshButton);

    accountButton.setButtonText ("Log in");
    addAndMakeVisible (accountButton);

    setButtonStyle (updateAllButton, "secondary");
    addChildComponent (updateAllButton);

    showFocusRing (refreshButton);
    showFocusRing (accountButton);
    showFocusRing (updateAllButton);
}

void Header::show (bool beta, const juce::String& email)
{
    if (beta == betaChannel && email == shownEmail)
        return;

    betaChannel = beta;
    shownEmail = email;
    resized();   // the badge takes room that "Update all" may need
    repaint();
}

void Header::setAccountButtonWide (bool wide)
{
    if (wide == wideAccountButton)
        return;

    wideAccountButton = wide;
    resized();
}

void Header::showUpdateAll (int count, bool running)
{
    if (count == updateAllCount && running == updatingAll)
        return;

    updateAllCount = count;
    updatingAll = running;
    updateAllButton.setButtonText (running ? "Stop" : updateAllText (count));
    resized();
    repaint();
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

    placeUpdateAll (by);
}

// Sized for its count, so that it keeps its place when it turns into "Stop".
void Header::placeUpdateAll (int y)
{
    const auto textWidth = Fonts::widthOf (Quenlor::textOptions (13.5f, Quenlor::Weight::medium), updateAllText (updateAllCount));
    const auto width = (int) textWidth + 32;
    const auto x = accountButton.getX() - 8 - width;

    updateAllButton.setBounds (x, y, width, 32);
    updateAllButton.setVisible ((updatingAll || updateAllCount >= 2) && x >= titleRight() + 16);
}

// Where "PLUGINS" ends, or the beta badge after it.
int Header::titleRight() const
{
    const juce::SharedResourcePointer<Quenlor::Assets> assets;
    const auto ri = juce::roundToInt (wordmarkWidth (assets->wordmark.get()));
    const auto titleWidth = (int) std::ceil (JuceCompat::getStringBounds (titleFont(), "PLUGINS").getWidth());
    return ri + 53 + titleWidth + (betaChannel ? 54 : 0);
}

void Header::paint (juce::Graphics& g)
{
    const juce::SharedResourcePointer<Quenlor::Assets> assets;
    const auto iw = wordmarkWidth (assets->wordmark.get());

    if (auto* wordmark = assets->wordmark.get())
        wordmark->drawWithin (g, { 24.0f, 28.5f, iw, 17.0f },
                              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);

    const auto ri = juce::roundToInt (iw);
    g.setColour (divider);
    g.fillRect (juce::Rectangle<float> ((float) (ri + 38), 28.0f, 1.0f, 20.0f));

    const auto title = titleFont();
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
    const auto bx = updateAllButton.isVisible() ? updateAllButton.getX() : accountButton.getX();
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
