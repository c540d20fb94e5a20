#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The whole content of the main window. */
class MainComponent final : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String channel;
    juce::String session;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
