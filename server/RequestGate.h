#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Every request the core sends to a server asks here first: the account
    and catalog calls, package downloads and each of their redirects. The
    application lets everything through; a test program puts a check here
    that refuses whatever would leave the machine, on every system, whatever
    network layer the framework uses there. */
namespace RequestGate
{
    /** False when a request to this address must not be sent. */
    bool allows (const juce::String& address);

    /** Test seam: every address is shown to this check first, and a request
        it refuses is not sent. An empty function lets everything through. */
    void useCheckForTesting (std::function<bool (const juce::String& address)> check);
}
