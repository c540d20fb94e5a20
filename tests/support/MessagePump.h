#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Delivers posted messages on this (the message) thread until the
    condition holds or about a minute has passed. */
inline void pumpMessagesUntil (const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    while (! condition() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
