#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the Mac's networking answers for one address, and the proxy a
    download made with libcurl must be told of. The framework's own requests
    honour the system's choice by themselves; libcurl reads none of it. */
struct SystemProxySettings
{
    enum class Kind { direct, http, https, socks, other };

    struct Proxy
    {
        Kind kind = Kind::direct;
        juce::String host;
        int port = 0;
    };

    /** The proxies the system lists for the address, to be tried in this
        order, with an automatic configuration (PAC) already run. */
    std::vector<Proxy> proxies;

    /** Hosts that are reached directly: a name, a pattern like "*.local",
        or a range of addresses like "169.254/16". */
    juce::StringArray exceptions;

    /** Whether hosts without a dot in their name are reached directly. */
    bool excludeSimpleHostnames = false;

    /** The proxy that a request for this address goes through, as libcurl
        takes it ("http://host:port" or "socks5h://host:port"), or an empty
        string when it goes directly. */
    juce::String addressFor (const juce::String& url) const;
};
