#include "platform/SystemProxySettings.h"

#include <gtest/gtest.h>

TEST (platform, theSystemsProxySettingsChooseAProxyForEachAddress)
{
    SystemProxySettings settings;
    settings.https = { true, "proxy.studio.lan", 3128 };
    settings.http = { true, "web-proxy", 0 };
    settings.exceptions = { "*.local", "files.example.com", "Intranet.example.org", "" };
    settings.excludeSimpleHostnames = true;

    const struct { const char* url; const char* proxy; } cases[] {
        { "https://downloads.quenlor.com/v1/files/MySynth.zip", "http://proxy.studio.lan:3128" },
        { "HTTPS://downloads.quenlor.com:8443/x", "http://proxy.studio.lan:3128" },
        { "http://downloads.quenlor.com/x", "http://web-proxy:80" },
        { "https://nas.local/x", "" },
        { "https://files.example.com/x", "" },
        { "https://mirror.files.example.com/x", "" },
        { "https://otherfiles.example.com/x", "http://proxy.studio.lan:3128" },
        { "https://intranet.example.org/x", "" },
        { "https://buildserver/x", "" },
        { "ftp://downloads.quenlor.com/x", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (settings.addressFor (c.url), c.proxy) << c.url;

    settings.https = { false, "proxy.studio.lan", 3128 };
    EXPECT_EQ (settings.addressFor ("https://downloads.quenlor.com/x"), "");

    settings.https = { true, "fd00::1", 8080 };
    EXPECT_EQ (settings.addressFor ("https://downloads.quenlor.com/x"), "http://[fd00::1]:8080");
}
