#include "server/AccountCalls.h"
#include "server/ServerCall.h"

AccountOutcome fetchAccount (const juce::String& session)
{
    AccountOutcome outcome;
    juce::var reply;
    const auto result = callServer ("/v1/account", object ({ { "session", session } }), reply, &outcome.loggedOut);

    if (result.wasOk())
        outcome.account.email = reply["email"].toString();
    else
        outcome.failure = result.getErrorMessage();

    return outcome;
}

void endSession (const juce::String& session)
{
    if (session.isEmpty())
        return;

    juce::var reply;
    callServer ("/v1/logout", object ({ { "session", session } }), reply, nullptr);
}
