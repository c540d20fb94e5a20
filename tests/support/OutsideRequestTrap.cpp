#include "support/OutsideRequestTrap.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    const char* const proxySettings[] = { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" };
    const char* const bypassSettings[] = { "no_proxy", "NO_PROXY" };

    void restore (const juce::StringPairArray& settings)
    {
        for (const auto& name : settings.getAllKeys())
        {
            if (const auto value = settings[name]; value.isNotEmpty())
                ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
            else
                ::unsetenv (name.toRawUTF8());
        }
    }
}

OutsideRequestTrap::OutsideRequestTrap() : juce::Thread ("Outside request trap")
{
    if (! listener.createListener (0, "127.0.0.1"))
    {
        std::fprintf (stderr, "The trap for requests beyond loopback couldn't listen.\n");
        std::abort();
    }

    const auto proxy = "http://127.0.0.1:" + juce::String (listener.getBoundPort());

    for (const auto* name : proxySettings)
    {
        previousSettings.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));
        ::setenv (name, proxy.toRawUTF8(), 1);
    }

    for (const auto* name : bypassSettings)
    {
        previousSettings.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));
        ::setenv (name, "127.0.0.1,localhost,::1", 1);
    }

    startThread();
}

OutsideRequestTrap::~OutsideRequestTrap()
{
    restore (previousSettings);
    signalThreadShouldExit();
    listener.close();
    stopThread (5000);
}

juce::StringArray OutsideRequestTrap::caught() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

void OutsideRequestTrap::forget()
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.clear();
}

void OutsideRequestTrap::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, 100) != 1)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            answer (*client);
    }
}

void OutsideRequestTrap::answer (juce::StreamingSocket& client)
{
    juce::String firstLine;
    char c = 0;

    while (firstLine.length() < 1000 && client.waitUntilReady (true, 2000) == 1 && client.read (&c, 1, false) == 1 && c != '\n')
        firstLine << c;

    {
        const std::lock_guard<std::mutex> guard (lock);
        requests.add (firstLine.trim().isNotEmpty() ? firstLine.trim() : "(a connection that sent nothing)");
    }

    const char refusal[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    client.write (refusal, static_cast<int> (sizeof (refusal) - 1));
}
