#include "platform/SystemProxySettings.h"

#include <optional>

namespace
{
    std::optional<juce::uint32> ipv4Address (const juce::String& text)
    {
        const auto parts = juce::StringArray::fromTokens (text, ".", {});

        if (parts.size() != 4)
            return {};

        juce::uint32 address = 0;

        for (const auto& part : parts)
        {
            if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
                return {};

            address = (address << 8) | static_cast<juce::uint32> (part.getIntValue());
        }

        return address;
    }

    // A range may leave out its trailing zeros, as the system's own default
    // "169.254/16" does.
    bool inRange (const juce::String& host, const juce::String& range)
    {
        const auto prefix = range.upToFirstOccurrenceOf ("/", false, false);
        const auto bitsText = range.fromFirstOccurrenceOf ("/", false, false);
        auto parts = juce::StringArray::fromTokens (prefix, ".", {});

        while (parts.size() < 4)
            parts.add ("0");

        const auto address = ipv4Address (host);
        const auto network = ipv4Address (parts.joinIntoString ("."));
        const auto bits = bitsText.getIntValue();

        if (! address || ! network || ! bitsText.containsOnly ("0123456789") || bitsText.isEmpty() || bits > 32)
            return false;

        const auto mask = bits == 0 ? 0u : ~0u << (32 - bits);
        return (*address & mask) == (*network & mask);
    }

    // A pattern names its host and everything below it; "*." says the same.
    bool matches (const juce::String& host, juce::String pattern)
    {
        pattern = pattern.trim().toLowerCase();

        if (pattern.containsChar ('/'))
            return inRange (host, pattern);

        if (pattern == "*")
            return true;

        if (pattern.startsWith ("*."))
            pattern = pattern.substring (2);

        pattern = pattern.trimCharactersAtStart (".");
        return pattern.isNotEmpty() && (host == pattern || host.endsWith ("." + pattern));
    }

    bool isSimpleHostname (const juce::String& host)
    {
        return ! host.containsChar ('.') && ! host.containsChar (':');
    }

    // A proxy whose port is left blank is taken at its kind's usual port.
    juce::String addressOf (const SystemProxySettings::Proxy& proxy)
    {
        const auto isSocks = proxy.kind == SystemProxySettings::Kind::socks;
        const auto host = proxy.host.trim();
        const auto bracketed = host.containsChar (':') && ! host.startsWithChar ('[');

        // SOCKS through socks5h, so that the proxy looks up the name, as the
        // system's own requests let it.
        return (isSocks ? "socks5h://" : "http://") + (bracketed ? "[" + host + "]" : host) + ":"
             + juce::String (proxy.port > 0 ? proxy.port : (isSocks ? 1080 : 80));
    }
}

juce::String SystemProxySettings::addressFor (const juce::String& url) const
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    if (scheme != "https" && scheme != "http")
        return {};

    const auto host = juce::URL (url).getDomain().toLowerCase();

    if (excludeSimpleHostnames && isSimpleHostname (host))
        return {};

    for (const auto& pattern : exceptions)
        if (matches (host, pattern))
            return {};

    // The first entry that libcurl can take decides; one it cannot (an FTP
    // proxy, a configuration that could not be run) is passed over, as the
    // system passes over a proxy it cannot use.
    for (const auto& proxy : proxies)
    {
        if (proxy.kind == Kind::direct)
            return {};

        if (proxy.kind != Kind::other && proxy.host.trim().isNotEmpty())
            return addressOf (proxy);
    }

    return {};
}
