#include "platform/SystemProxySettings.h"

#include <gtest/gtest.h>

namespace
{
    using Kind = SystemProxySettings::Kind;
}

TEST (platform, theSystemsProxiesAndExceptionsChooseAProxyForEachAddress)
{
    SystemProxySettings settings;
    settings.proxies = { { Kind::https, "proxy.studio.lan", 3128 } };
    settings.exceptions = { "*.local", "files.example.com", "Intranet.example.org", "169.254/16", "10.0.0.0/8",
                            "192.168.1.0/24", "172.16/12x", "" };
    settings.excludeSimpleHostnames = true;

    const struct { const char* url; const char* proxy; } cases[] {
        { "https://downloads.quenlor.com/v1/files/MySynth.zip", "http://proxy.studio.lan:3128" },
        { "HTTPS://downloads.quenlor.com:8443/x", "http://proxy.studio.lan:3128" },
        { "https://nas.local/x", "" },
        { "https://files.example.com/x", "" },
        { "https://mirror.files.example.com/x", "" },
        { "https://otherfiles.example.com/x", "http://proxy.studio.lan:3128" },
        { "https://intranet.example.org/x", "" },
        { "https://buildserver/x", "" },
        { "https://169.254.12.7/x", "" },
        { "https://169.255.0.1/x", "http://proxy.studio.lan:3128" },
        { "https://10.200.3.4/x", "" },
        { "https://11.0.0.1/x", "http://proxy.studio.lan:3128" },
        { "https://192.168.1.250/x", "" },
        { "https://192.168.2.1/x", "http://proxy.studio.lan:3128" },
        { "https://172.16.0.1/x", "http://proxy.studio.lan:3128" },
        { "https://169.254.example.com/x", "http://proxy.studio.lan:3128" },
        { "ftp://downloads.quenlor.com/x", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (settings.addressFor (c.url), c.proxy) << c.url;

    settings.excludeSimpleHostnames = false;
    EXPECT_EQ (settings.addressFor ("https://buildserver/x"), "http://proxy.studio.lan:3128");
}

// The system lists its proxies (and, after a PAC file, its answer) in the
// order to try them: the first that libcurl can use decides.
TEST (platform, theFirstUsableProxyTheSystemListsIsTaken)
{
    const struct
    {
        const char* name;
        std::vector<SystemProxySettings::Proxy> proxies;
        const char* expected;
    } cases[] {
        { "nothing listed", {}, "" },
        { "direct first", { { Kind::direct, {}, 0 }, { Kind::http, "web-proxy", 8080 } }, "" },
        { "plain HTTP, usual port", { { Kind::http, "web-proxy", 0 } }, "http://web-proxy:80" },
        { "SOCKS, named through it", { { Kind::socks, "socks.studio.lan", 1081 } }, "socks5h://socks.studio.lan:1081" },
        { "SOCKS, usual port", { { Kind::socks, "socks.studio.lan", 0 } }, "socks5h://socks.studio.lan:1080" },
        { "an FTP proxy or a PAC file that gave no answer is passed over",
          { { Kind::other, "ftp-proxy", 21 }, { Kind::https, "proxy", 3128 } }, "http://proxy:3128" },
        { "a proxy without a host is passed over", { { Kind::http, " ", 8080 }, { Kind::direct, {}, 0 } }, "" },
        { "IPv6 proxy", { { Kind::https, "fd00::1", 8080 } }, "http://[fd00::1]:8080" },
    };

    for (const auto& c : cases)
    {
        SystemProxySettings settings;
        settings.proxies = c.proxies;
        EXPECT_EQ (settings.addressFor ("https://downloads.quenlor.com/x"), c.expected) << c.name;
    }
}
