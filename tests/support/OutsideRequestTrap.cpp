#include "support/OutsideRequestTrap.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    OutsideRequestTrap* liveTrap = nullptr;
}

OutsideRequestTrap::OutsideRequestTrap() : juce::Thread ("Outside request trap")
{
    if (liveTrap != nullptr || ! listener.createListener (0, "127.0.0.1"))
    {
        std::fprintf (stderr, "The trap for requests beyond loopback couldn't be set.\n");
        std::abort();
    }

    const auto proxy = "http://127.0.0.1:" + juce::String (listener.getBoundPort());

    for (const auto* name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        ::setenv (name, proxy.toRawUTF8(), 1);

    for (const auto* name : { "no_proxy", "NO_PROXY" })
        ::setenv (name, "127.0.0.1,localhost,::1", 1);

    liveTrap = this;
    startThread();
}

OutsideRequestTrap::~OutsideRequestTrap()
{
    stopThread (5000);
    listener.close();
    liveTrap = nullptr;
}

OutsideRequestTrap* OutsideRequestTrap::live()
{
    return liveTrap;
}

juce::StringArray OutsideRequestTrap::caught() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return caughtRequests;
}

void OutsideRequestTrap::forget (const juce::StringArray& requests)
{
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& request : requests)
        caughtRequests.remove (caughtRequests.indexOf (request));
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
        caughtRequests.add (firstLine.trim().isNotEmpty() ? firstLine.trim() : "(a connection that sent nothing)");
    }

    const char refusal[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    client.write (refusal, static_cast<int> (sizeof (refusal) - 1));
}
