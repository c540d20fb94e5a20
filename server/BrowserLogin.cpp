#include "server/BrowserLogin.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"
#include "storage/SupportLog.h"

#include <algorithm>
#include <thread>

namespace
{
    bool isLoginCode (const juce::String& code)
    {
        return code.length() == 6 && code.containsOnly ("0123456789");
    }

    // A cancel is seen within a slice, so that whoever waits for the login
    // after cancelling it never waits out the whole pause between polls.
    // True when the login was cancelled.
    bool waitUnlessCancelled (std::chrono::milliseconds pause, const std::atomic<bool>& cancel)
    {
        constexpr std::chrono::milliseconds slice { 10 };
        const auto end = std::chrono::steady_clock::now() + pause;

        while (! cancel.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (slice, end - std::chrono::steady_clock::now()));

        return cancel.load();
    }

    void logOutcome (const juce::Result& result, double startedAt)
    {
        SupportLog::Entry entry;
        entry.action = "login";
        entry.seconds = (juce::Time::getMillisecondCounterHiRes() - startedAt) / 1000.0;
        entry.ok = result.wasOk();
        entry.message = result.wasOk() ? "Logged in." : result.getErrorMessage();
        SupportLog::record (entry);
    }
}

void runBrowserLogin (std::shared_ptr<std::atomic<bool>> cancel, const BrowserLoginSteps& givenSteps,
                      std::chrono::milliseconds pollInterval, int maxPolls)
{
    // Every ending reaches the log; the session never does.
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    auto steps = givenSteps;
    steps.finished = [&givenSteps, startedAt] (const juce::Result& result, const juce::String& session)
    {
        logOutcome (result, startedAt);
        givenSteps.finished (result, session);
    };

    juce::var reply;
    const auto started = callServer ("/v1/login/start", object ({}), reply, nullptr);

    if (started.failed())
        return steps.finished (started, {});

    const auto loginId = reply["loginId"].toString();
    const auto address = reply["url"].toString();
    const auto code = reply["code"].toString();

    if (! address.startsWith (ServerSettings::loginPrefix()))
        return steps.finished (juce::Result::fail ("The licence server sent an unexpected login address."), {});

    if (! isLoginCode (code))
        return steps.finished (juce::Result::fail ("The licence server didn't send a login code."), {});

    steps.showCode (address, code);

    juce::String session;

    for (int polls = 0; session.isEmpty() && polls < maxPolls;)
    {
        if (waitUnlessCancelled (pollInterval, *cancel))
            return logOutcome (juce::Result::fail ("Login cancelled."), startedAt);

        juce::var pollReply;
        const auto polled = callServer ("/v1/login/poll", object ({ { "loginId", loginId } }), pollReply, nullptr);

        if (polled.failed())
            return steps.finished (polled, {});

        if (static_cast<bool> (pollReply["done"]))
            session = pollReply["session"].toString();

        ++polls;
    }

    steps.finished (session.isNotEmpty() ? juce::Result::ok()
                                         : juce::Result::fail ("The login timed out. Please try again."),
                    session);
}
