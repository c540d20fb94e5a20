#pragma once

#include "look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The band at the top of the window: the wordmark and "PLUGINS", the beta
    badge, the account's e-mail with its avatar, "Update all", and the
    account and Refresh buttons. */
class Header final : public juce::Component
{
public:
    Header();

    /** What the band shows; an empty e-mail shows none. */
    void show (bool beta, const juce::String& email);

    /** Sizes the account button for its text ("Cancel login" is wider). */
    void setAccountButtonWide (bool wide);

    /** "Update all (N)" when two or more products have updates, "Stop"
        while they run; not shown otherwise, nor where it would reach into
        the title. */
    void showUpdateAll (int count, bool running);

    juce::TextButton updateAllButton;
    juce::TextButton accountButton;
    IconButton refreshButton { IconButton::Glyph::refresh };

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend struct MainComponentProbe;

    void paintEmail (juce::Graphics&, int textRight) const;
    void placeUpdateAll (int y);
    int titleRight() const;

    bool betaChannel = false;
    int updateAllCount = 0;
    bool updatingAll = false;
    juce::String shownEmail;
    bool wideAccountButton = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
