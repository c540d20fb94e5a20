#include "support/MessagePump.h"
#include "support/Sandbox.h"
#include "support/UnreachableServer.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

namespace
{
    // Accessibility handlers exist only for components on the screen.
    struct WindowAccessibilityTest : ::testing::Test
    {
        SandboxHome sandbox;
        UnreachableServer unreachable;
        MainComponent component;

        WindowAccessibilityTest()
        {
            pumpMessagesUntil ([this] { return ! MainComponentProbe::catalogLoading (component); });
            component.addToDesktop (0);
            component.setVisible (true);
        }

        ~WindowAccessibilityTest() override
        {
            component.removeFromDesktop();
        }

        static juce::AccessibilityHandler& handlerOf (juce::Component& part)
        {
            auto* handler = part.getAccessibilityHandler();
            EXPECT_NE (handler, nullptr);
            return *handler;
        }
    };
}

TEST_F (WindowAccessibilityTest, stripAndCardSayWhatTheyShow)
{
    const struct { const char* name; juce::Component& part; juce::AccessibilityRole role; juce::String title; } parts[] {
        { "strip", MainComponentProbe::accountStrip (component), juce::AccessibilityRole::staticText,
          "Log in with your Quenlor store account to see your beta products and keep your plug-ins up to date." },
        { "error card", MainComponentProbe::errorCard (component), juce::AccessibilityRole::staticText,
          MainComponentProbe::catalogError (component) },
    };

    for (const auto& part : parts)
    {
        SCOPED_TRACE (part.name);
        auto& handler = handlerOf (part.part);
        EXPECT_EQ (handler.getRole(), part.role);
        EXPECT_EQ (handler.getTitle(), part.title);
        EXPECT_TRUE (handler.getTitle().isNotEmpty());
    }

    MainComponentProbe::waitForCode (component, "123 456");
    auto& strip = handlerOf (MainComponentProbe::accountStrip (component));
    EXPECT_EQ (strip.getTitle(), "Your login code 123 456");
    EXPECT_EQ (strip.getDescription(), "Log in in your browser, then type this code into the page that follows.");
    EXPECT_EQ (handlerOf (MainComponentProbe::accountButton (component)).getTitle(), "Cancel login");
}
