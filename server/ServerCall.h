#pragma once

#include "server/ServerAnswer.h"
#include "server/ServerSettings.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

/** Posts body as single-line JSON to the account server's path and parses
    the JSON object that comes back into reply. The result's failure message
    is meant for the user as it stands. When loggedOut is not null it is set
    to true if the server says the session has ended; it is never cleared.
    Blocks for up to the connection time-out: never call it on the message
    thread. When answer is not null it is set to the server's host and the
    reply's HTTP status, for a failure's details. */
juce::Result callServer (const juce::String& path, const juce::var& body, juce::var& reply, bool* loggedOut,
                         int timeoutMs = ServerSettings::connectionTimeoutMs, ServerAnswer* answer = nullptr);

/** A new JSON object with the given members, in order; a repeated name
    keeps its last value. */
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties);
