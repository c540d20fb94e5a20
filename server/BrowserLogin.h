#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

/** The steps of a browser login that reach the window. They are called on the
    login's own thread; the window hands them over to the message thread. */
struct BrowserLoginSteps
{
    std::function<void (const juce::String& address, const juce::String& code)> showCode;
    std::function<void (const juce::Result& result, const juce::String& session)> finished;
};

/** Runs one browser login to its end: asks for a login code and address,
    checks them, shows the code, then polls until the server hands over a
    session, the login is cancelled, a poll fails, or maxPolls answered polls
    have brought nothing. Nothing is called once the flag is set before a poll.
    Blocking; off the message thread. */
void runBrowserLogin (std::shared_ptr<std::atomic<bool>> cancel,
                      const BrowserLoginSteps& steps,
                      std::chrono::milliseconds pollInterval = std::chrono::seconds (2),
                      int maxPolls = 300);
