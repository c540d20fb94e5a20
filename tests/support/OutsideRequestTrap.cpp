#include "support/OutsideRequestTrap.h"
#include "server/RequestGate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
    OutsideRequestTrap* liveTrap = nullptr;

    // Strictly: "127.0.0.1.example.com" is a name like any other, and a
    // user part ("127.0.0.1@example.com") leaves the host after it.
    bool isLoopback (const juce::String& address)
    {
        const auto location = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false)
                                     .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false)
                                     .toLowerCase();

        if (location.startsWith ("[::1]"))
            return location.length() == 5 || location[5] == ':';

        const auto host = location.upToFirstOccurrenceOf (":", false, false);
        const auto parts = juce::StringArray::fromTokens (host, ".", "");
        const auto isDottedLoopback = parts.size() == 4 && parts[0] == "127"
                                   && std::all_of (parts.begin(), parts.end(), [] (const juce::String& part)
                                          { return part.isNotEmpty() && part.containsOnly ("0123456789"); });

        return ! location.contains ("@") && (host == "localhost" || isDottedLoopback);
    }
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

    RequestGate::useCheckForTesting ([this] (const juce::String& address) { return allows (address); });
    liveTrap = this;
    startThread();
}

OutsideRequestTrap::~OutsideRequestTrap()
{
    RequestGate::useCheckForTesting ({});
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

    note (firstLine.trim().isNotEmpty() ? firstLine.trim() : "(a connection that sent nothing)");
    const char refusal[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    client.write (refusal, static_cast<int> (sizeof (refusal) - 1));
}

void OutsideRequestTrap::note (const juce::String& request)
{
    const std::lock_guard<std::mutex> guard (lock);
    caughtRequests.add (request);
}

bool OutsideRequestTrap::allows (const juce::String& address)
{
    // A file's address never leaves the machine (and downloads refuse it).
    if (isLoopback (address) || address.startsWithIgnoreCase ("file:"))
        return true;

    note (address);
    return false;
}
