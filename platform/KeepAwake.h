#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Platform
{
/** Keeps the computer from sleeping while idle, and the application out of
    App Nap, for as long as it lives: a download behind a full-screen window,
    or an install on a laptop left alone, runs at full speed to its end. */
class KeepAwake final
{
public:
    /** The reason is what the system shows for the hold (pmset -g assertions). */
    explicit KeepAwake (const juce::String& reason);
    ~KeepAwake();

    /** How many holds are alive in this process now. */
    static int heldNow();

private:
    std::shared_ptr<void> hold;

    JUCE_DECLARE_NON_COPYABLE (KeepAwake)
};
}
