#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** While it lives, runs an action as soon as a thread is asked to stop, so
    that a call blocked inside that thread (a network read, a child process)
    can be cut short from outside. The action runs on the thread that asks for
    the stop, or at once on construction if the request came earlier; it may
    run twice and must be safe to call alongside the blocked call. */
class StopWatcher final : private juce::Thread::Listener
{
public:
    StopWatcher (juce::Thread& watchedThread, std::function<void()> onStop);
    ~StopWatcher() override;

private:
    void exitSignalSent() override;

    juce::Thread& thread;
    std::function<void()> action;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopWatcher)
};
