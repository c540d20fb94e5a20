#pragma once

#include <juce_core/juce_core.h>

/** Which server a call went to and what it answered, to name after a
    failure: the host, with the port when the address gives one, and the
    HTTP status. Never the address's path or query, which can carry a
    token or a signed download's key, nor a user name or password in it. */
struct ServerAnswer
{
    static constexpr int noAnswer = 0;
    static constexpr int notKnown = -1;

    juce::String host;      // empty: no server was asked
    int status = notKnown;  // the HTTP status, or noAnswer, or notKnown

    /** For a call to the address that ended with this status. */
    static ServerAnswer of (const juce::String& address, int status);

    /** "downloads.example.com:8443 (HTTP 502)", "... (no answer)", or the host
        alone when the status is not known. */
    juce::String describe() const;
};
