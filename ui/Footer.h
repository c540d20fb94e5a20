#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The line at the bottom of the window: the application's version line on
    the left, and on the right what is under way. */
class Footer final : public juce::Component
{
public:
    Footer();

    void show (const juce::String& versionLine, const juce::String& underWay);

    void paint (juce::Graphics&) override;

private:
    juce::String left, right;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Footer)
};
