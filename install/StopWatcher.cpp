#include "install/StopWatcher.h"

StopWatcher::StopWatcher (juce::Thread& watchedThread, std::function<void()> onStop)
    : thread (watchedThread), action (std::move (onStop))
{
    thread.addListener (this);

    // A request made before the listener was added has already been announced.
    if (thread.threadShouldExit())
        action();
}

StopWatcher::~StopWatcher()
{
    // Waits for a running exitSignalSent to return, so the action never
    // outlives what it acts on.
    thread.removeListener (this);
}

void StopWatcher::exitSignalSent()
{
    action();
}
