#pragma once

#include "server/Account.h"

/** What one account load found out. */
struct AccountOutcome
{
    juce::String failure;           // empty on success
    LicenceClient::Account account; // empty e-mail on failure
    bool loggedOut = false;         // the server has ended the session
};

/** Asks the server for the account of a session. A session that the server
    has ended is forgotten: its file is deleted. Blocking; off the message thread. */
AccountOutcome fetchAccount (const juce::String& session);

/** Tells the server to end the stored session, then forgets it locally,
    whatever the server answers. Blocking; off the message thread. */
void endStoredSession();
