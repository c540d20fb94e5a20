#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

/** Background tasks that belong to one owner: each runs on a thread of its
    own, and the owner joins every one of them when it goes. A task must
    therefore end within the time its calls may take (each server call has
    its time-out, a login wakes when it is cancelled), and hold copies of
    what it needs, never its owner. */
class Workers final
{
public:
    Workers() = default;

    /** Joins every task that was started. */
    ~Workers();

    void run (std::function<void()> task);

    /** Waits until every task has ended or the time is up; true if all
        ended. The threads of ended tasks are joined; the others are still
        joined when this goes. */
    bool waitForAll (int milliseconds);

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void joinEnded();

    std::vector<Worker> workers;
    std::shared_ptr<juce::WaitableEvent> anEnded = std::make_shared<juce::WaitableEvent>();

    JUCE_DECLARE_NON_COPYABLE (Workers)
};
