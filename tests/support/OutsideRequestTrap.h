#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** Catches every request that would leave the machine. While it lives, the
    network layer's proxy settings (which curl reads from the environment)
    send anything not addressed to loopback to this trap, which notes the
    request's first line and refuses it. Requests to loopback go out as ever.
    The settings from before are restored when the trap goes. */
class OutsideRequestTrap final : private juce::Thread
{
public:
    OutsideRequestTrap();
    ~OutsideRequestTrap() override;

    /** The first lines of the requests caught so far, e.g.
        "CONNECT account.example.com:443 HTTP/1.1". */
    juce::StringArray caught() const;

    void forget();

private:
    void run() override;
    void answer (juce::StreamingSocket& client);

    juce::StringPairArray previousSettings;
    juce::StreamingSocket listener;
    mutable std::mutex lock;
    juce::StringArray requests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutsideRequestTrap)
};
