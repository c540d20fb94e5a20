#include "server/ServerSettings.h"

namespace
{
    struct Settings
    {
        juce::String url { QUENLOR_SERVER_URL };
        juce::String prefix { QUENLOR_LOGIN_PREFIX };
        juce::String publicKey { QUENLOR_CATALOG_PUBLIC_KEY };
    };

    Settings& settings()
    {
        static Settings compiledIn;
        return compiledIn;
    }
}

namespace ServerSettings
{
const juce::String& serverUrl()    { return settings().url; }
const juce::String& loginPrefix()  { return settings().prefix; }

void pointAtTestServer (const juce::String& url, const juce::String& prefix, const juce::String& publicKey)
{
    settings() = { url, prefix, publicKey };
}
}

namespace LicenceClient
{
const juce::String& catalogPublicKey()
{
    return settings().publicKey;
}
}
