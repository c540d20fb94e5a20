#pragma once

#include <juce_core/juce_core.h>

/** The proxy settings of the system, as the Mac's network settings hold
    them, and the choice they make for one address. The framework's own
    requests honour them by themselves; a download made with libcurl must be
    told. */
struct SystemProxySettings
{
    struct Proxy
    {
        bool enabled = false;
        juce::String host;
        int port = 0;
    };

    Proxy http, https;

    /** Hosts that are reached directly: a name, or a pattern like "*.local". */
    juce::StringArray exceptions;

    /** Whether hosts without a dot in their name are reached directly. */
    bool excludeSimpleHostnames = false;

    /** The proxy that a request for this address goes through, as
        "http://host:port", or an empty string when it goes directly. */
    juce::String addressFor (const juce::String& url) const;
};
