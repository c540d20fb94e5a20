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

// Shows that the trap this program's main keeps catches what it must, and
// only that; what it caught here is then forgotten, as it was sent on purpose.
TEST (loopback, RequestsBeyondLoopbackAreCaught)
{
    auto* trap = OutsideRequestTrap::live();
    ASSERT_NE (trap, nullptr);
    const auto before = trap->caught();

    request ("https://account.quenlor.invalid/v1/catalog?channel=public");
    request ("http://downloads.quenlor.invalid/v1/files/a.zip");
    request ("http://127.0.0.1:9/v1/account");
    request ("http://localhost:9/v1/account");

    auto caughtHere = trap->caught();
    caughtHere.removeRange (0, before.size());
    trap->forget (caughtHere);

    EXPECT_EQ (caughtHere, juce::StringArray ({ "CONNECT account.quenlor.invalid:443 HTTP/1.1",
                                                "GET http://downloads.quenlor.invalid/v1/files/a.zip HTTP/1.1" }));
}
