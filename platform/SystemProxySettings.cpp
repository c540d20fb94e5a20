#include "platform/SystemProxySettings.h"

namespace
{
    // A pattern names its host and everything below it; "*." says the same.
    bool matches (const juce::String& host, juce::String pattern)
    {
        pattern = pattern.trim().toLowerCase();

        if (pattern == "*")
            return true;

        if (pattern.startsWith ("*."))
            pattern = pattern.substring (2);

        pattern = pattern.trimCharactersAtStart (".");
        return pattern.isNotEmpty() && (host == pattern || host.endsWith ("." + pattern));
    }

    // A proxy whose port is left blank is taken at the usual HTTP port.
    constexpr int usualProxyPort = 80;
}

juce::String SystemProxySettings::addressFor (const juce::String& url) const
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto& proxy = scheme == "https" ? https : http;

    if ((scheme != "https" && scheme != "http") || ! proxy.enabled || proxy.host.trim().isEmpty())
        return {};

    const auto host = juce::URL (url).getDomain().toLowerCase();

    if (excludeSimpleHostnames && ! host.containsChar ('.') && ! host.containsChar (':'))
        return {};

    for (const auto& pattern : exceptions)
        if (matches (host, pattern))
            return {};

    const auto proxyHost = proxy.host.trim();
    const auto bracketed = proxyHost.containsChar (':') && ! proxyHost.startsWithChar ('[');

    return "http://" + (bracketed ? "[" + proxyHost + "]" : proxyHost) + ":"
         + juce::String (proxy.port > 0 ? proxy.port : usualProxyPort);
}
