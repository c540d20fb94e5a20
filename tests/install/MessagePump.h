#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own step of its message loop. runDispatchLoopUntil is
    // compiled only where modal loops are permitted, which they are not here.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Delivers posted messages on this (the message) thread until the
    condition holds or about a minute has passed. */
inline void pumpMessagesUntil (const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    while (! condition() && juce::Time::getMillisecondCounter() < giveUp)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}
