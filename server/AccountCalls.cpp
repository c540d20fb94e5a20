#include "server/AccountCalls.h"
#include "server/ServerCall.h"
#include "storage/SupportLog.h"

AccountOutcome fetchAccount (const juce::String& session)
{
    AccountOutcome outcome;
    juce::var reply;
    const auto result = callServer ("/v1/account", object ({ { "session", session } }), reply, &outcome.loggedOut,
                                    ServerSettings::connectionTimeoutMs, &outcome.server);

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
    const auto ended = callServer ("/v1/logout", object ({ { "session", session } }), reply, nullptr);

    // The user is logged out here whatever the server said; its answer is kept for support.
    SupportLog::Entry entry;
    entry.action = "logout";
    entry.ok = true;
    entry.message = ended.wasOk() ? "Logged out." : "Logged out on this computer; the server could not be told: " + ended.getErrorMessage();
    SupportLog::record (entry);
}
