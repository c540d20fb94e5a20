#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** Catches every request that would leave the machine. While it lives, the
    core's request gate refuses every address beyond loopback before it is
    sent, and notes it. Behind that, for requests that never pass the gate,
    the proxy variables (which curl reads, and the framework on Linux; on the
    Mac it ignores them) send anything not addressed to loopback to this
    trap, which notes the request's first line and refuses it. Requests to
    loopback go out as ever. A test program's main keeps one for the whole
    run. */
class OutsideRequestTrap final : private juce::Thread
{
public:
    OutsideRequestTrap();
    ~OutsideRequestTrap() override;

    /** The trap that is live in this program, if there is one. */
    static OutsideRequestTrap* live();

    /** The requests caught so far: the address of one the gate refused,
        e.g. "https://account.example.com/v1/account", and the first line of
        one that reached the proxy, e.g. "CONNECT account.example.com:443 HTTP/1.1". */
    juce::StringArray caught() const;

    /** Drops these from what was caught (once each): for a test that sends
        them on purpose. */
    void forget (const juce::StringArray& requests);

private:
    void run() override;
    void answer (juce::StreamingSocket& client);
    void note (const juce::String& request);
    bool allows (const juce::String& address);

    juce::StreamingSocket listener;
    mutable std::mutex lock;
    juce::StringArray caughtRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutsideRequestTrap)
};
