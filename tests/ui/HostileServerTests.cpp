#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    const char* const unreadable = "The product list couldn't be read.";

    /** Pumps the message loop until the catalog load ends, the time is up or
        `enough` messages were handled, counting the messages that were
        handled meanwhile: a message thread blocked by the load would handle
        none. */
    int pumpWhileLoading (MainComponent& component, int milliseconds, int enough = std::numeric_limits<int>::max())
    {
        auto handled = std::make_shared<int> (0);

        for (auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
             MainComponentProbe::catalogLoading (component) && juce::Time::getMillisecondCounter() < end && *handled < enough;)
        {
            juce::MessageManager::callAsync ([handled] { ++*handled; });
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        return *handled;
    }
}

// The catalog is loaded off the message thread and read with care: whatever
// the server does, the window goes on handling its messages, and the load
// ends with the message for an unreadable list.
TEST (ui, theWindowStaysResponsiveWhateverTheServerSends)
{
    SandboxHome sandbox;
    auto& server = ReferenceServer::shared();
    ASSERT_TRUE (server.isRunning());
    server.pointClientHere();

    // As deep as the server's test controls take.
    const auto deep = juce::String::repeatedString ("[", 30000);
    const struct { const char* name; std::function<bool()> serve; } cases[] {
        { "huge body",               [&] { return server.setFault ("huge-body"); } },
        { "deeply nested",           [&] { return server.setFault ("deep-json"); } },
        { "nesting behind a quote",  [&] { return server.setReply (200, "['\"'," + deep); } },
        { "HTML",                    [&] { return server.setFault ("text-body"); } },
        { "not UTF-8",               [&] { return server.setFault ("not-utf8"); } },
    };

    // Reading 5 MB takes well under a second, but a minute under the
    // sanitizers on a busy machine; the bound only ends a load that hangs.
    const int loadBound = 60000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.serve());
        MainComponent component;
        component.setSize (760, 560);

        EXPECT_GT (pumpWhileLoading (component, loadBound), 0);
        EXPECT_FALSE (MainComponentProbe::catalogLoading (component));
        EXPECT_EQ (MainComponentProbe::catalogError (component), unreadable);
    }

    // A server that never answers: the load waits, the window doesn't.
    ASSERT_TRUE (server.setFault ("no-answer"));
    {
        MainComponent component;
        component.setSize (760, 560);

        // However slowly the machine runs, the window handles its messages
        // while the load waits (until the client gives up, after seconds).
        EXPECT_EQ (pumpWhileLoading (component, loadBound, 50), 50);
        EXPECT_TRUE (MainComponentProbe::catalogLoading (component));
        server.setFault ("");
        pumpWhileLoading (component, loadBound);
    }
}
