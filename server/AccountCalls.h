#pragma once

#include "server/Account.h"
#include "server/ServerAnswer.h"

/** What one account load found out. */
struct AccountOutcome
{
    juce::String failure;           // empty on success
    LicenceClient::Account account; // empty e-mail on failure
    bool loggedOut = false;         // the server has ended the session
    ServerAnswer server;            // the server asked, and its answer's status
};

/** Asks the server for the account of a session. Blocking; off the message thread. */
AccountOutcome fetchAccount (const juce::String& session);

/** Tells the server to end a session, whatever it answers. Forgetting the
    session locally is the caller's part, done first, so that a logout cut
    short never leaves the user logged in. Blocking; off the message thread. */
void endSession (const juce::String& session);
