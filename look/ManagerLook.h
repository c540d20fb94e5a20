#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's look-and-feel. */
class ManagerLook final : public juce::LookAndFeel_V4
{
public:
    ManagerLook() = default;
    ~ManagerLook() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagerLook)
};
