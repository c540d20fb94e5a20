#pragma once

#include <juce_core/juce_core.h>

/** The server settings compiled into the application. */
namespace ServerSettings
{
    /** How long a call to the account server waits for a connection. */
    constexpr int connectionTimeoutMs = 15000;

    /** The account server's base URL, without a trailing slash. */
    const juce::String& serverUrl();

    /** The address prefix that every store login page begins with. */
    const juce::String& loginPrefix();

    /** Points the core at a test server and its catalog key. For tests only:
        call it before anything else asks for a setting. */
    void pointAtTestServer (const juce::String& url, const juce::String& prefix, const juce::String& publicKey);
}

namespace LicenceClient
{
    /** The catalog's Ed25519 public key, as 64 lowercase hexadecimal characters. */
    const juce::String& catalogPublicKey();
}
