#include "server/AccountCalls.h"
#include "app/DataFolder.h"
#include "app/StoredSession.h"
#include "server/ServerCall.h"

AccountOutcome fetchAccount (const juce::String& session)
{
    AccountOutcome outcome;
    juce::var reply;
    const auto result = callServer ("/v1/account", object ({ { "session", session } }), reply, &outcome.loggedOut);

    if (result.wasOk())
    {
        outcome.account.email = reply["email"].toString();
        return outcome;
    }

    outcome.failure = result.getErrorMessage();

    if (outcome.loggedOut)
        sessionFile().deleteFile();

    return outcome;
}

void endStoredSession()
{
    const auto token = readSessionToken();

    if (token.isNotEmpty())
    {
        juce::var reply;
        callServer ("/v1/logout", object ({ { "session", token } }), reply, nullptr);
    }

    sessionFile().deleteFile();
}
