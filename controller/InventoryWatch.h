#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Notices, on the message thread, when the record of installed products
    is replaced by someone else: the command-line program, or another copy
    of the window, installing or uninstalling beside this one. A look is a
    stat of one small file, twice a second, and blocks nothing. */
class InventoryWatch final : private juce::Timer
{
public:
    InventoryWatch();
    ~InventoryWatch() override;

    /** The record changed since the last look, and not through remember(). */
    std::function<void()> onChanged;

    /** Takes the record as it is now as seen: after a change made here, so
        that only the others' changes are reported. */
    void remember();

    /** Looks once, as the timer does. */
    void look();

private:
    struct Stamp
    {
        bool exists = false;
        juce::uint64 identity = 0;
        juce::int64 size = 0;
        juce::int64 modified = 0;

        bool operator== (const Stamp& other) const
        {
            return exists == other.exists && identity == other.identity && size == other.size && modified == other.modified;
        }
    };

    static Stamp stampNow();
    void timerCallback() override;

    Stamp seen;

    JUCE_DECLARE_NON_COPYABLE (InventoryWatch)
};
