#include "support/OutsideRequestTrap.h"

#include <gtest/gtest.h>

namespace
{
    void request (const juce::String& address)
    {
        juce::URL (address).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                   .withConnectionTimeoutMs (5000));
    }
}

// The test executables' main keeps such a trap for the whole run; this one
// shows that the trap catches what it must, and only that.
TEST (loopback, RequestsBeyondLoopbackAreCaught)
{
    OutsideRequestTrap trap;

    request ("https://account.quenlor.invalid/v1/catalog?channel=public");
    request ("http://downloads.quenlor.invalid/v1/files/a.zip");
    request ("http://127.0.0.1:9/v1/account");
    request ("http://localhost:9/v1/account");

    EXPECT_EQ (trap.caught(), juce::StringArray ({ "CONNECT account.quenlor.invalid:443 HTTP/1.1",
                                                   "GET http://downloads.quenlor.invalid/v1/files/a.zip HTTP/1.1" }));
}
