#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Delivers posted messages on this (the message) thread until the
    condition holds or about a minute has passed. */
inline void pumpMessagesUntil (const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    while (! condition() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** Delivers every message posted so far, however slowly the machine runs
    (a pump for a fixed time may deliver none of them on a busy one). */
inline void pumpPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    pumpMessagesUntil ([delivered] { return *delivered; });
}
