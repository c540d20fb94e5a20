#include "server/BrowserLogin.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"

#include <thread>

namespace
{
    bool isLoginCode (const juce::String& code)
    {
        return code.length() == 6 && code.containsOnly ("0123456789");
    }
}

void runBrowserLogin (std::shared_ptr<std::atomic<bool>> cancel, const BrowserLoginSteps& steps,
                      std::chrono::milliseconds pollInterval, int maxPolls)
{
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
        std::this_thread::sleep_for (pollInterval);

        if (cancel->load())
            return;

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
