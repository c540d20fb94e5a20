#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

/** Background tasks that belong to one owner: each runs on a thread of its
    own, and the owner waits for them when it goes, for a bounded time.
    A task must hold copies of what it needs, never its owner: one that is
    still blocked when the time is up is left to finish on its own. */
class Workers final
{
public:
    Workers() = default;

    /** Waits for the running tasks for at most the shutdown bound. */
    ~Workers();

    void run (std::function<void()> task);

    /** Waits until every task has ended or the time is up; true if all ended.
        The threads of ended tasks are joined, the others let go. */
    bool waitForAll (int milliseconds);

    static constexpr int shutdownBoundMs = 3000;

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
