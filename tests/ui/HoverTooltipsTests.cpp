#include "support/MessagePump.h"
#include "ui/HoverTooltips.h"

#include <gtest/gtest.h>

// A tooltip window polls the mouse for as long as it exists, so the window's
// tooltips exist only while the mouse is over it: idle with the mouse
// elsewhere, nothing wakes up.
TEST (ui, tooltipsExistOnlyWhileTheMouseIsOverTheWindow)
{
    juce::Component window, child;
    window.setBounds (300, 300, 300, 200);
    child.setBounds (20, 20, 100, 50);
    window.addAndMakeVisible (child);
    HoverTooltips tooltips (window, 600);
    window.setVisible (true);
    window.addToDesktop (0);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto screen = window.getScreenBounds();

    // The pointer is moved for real, and the move handed to the window as
    // the system hands it over: a virtual display sends no events for it.
    const auto moveMouse = [&] (juce::Point<int> position)
    {
        juce::Desktop::setMousePosition (position);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, (position - screen.getPosition()).toFloat(),
                                {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };

    moveMouse (screen.getTopLeft() - juce::Point<int> (100, 100));
    EXPECT_EQ (tooltips.window(), nullptr);

    moveMouse (screen.getCentre());
    pumpMessagesUntil ([&] { return tooltips.window() != nullptr; });
    ASSERT_NE (tooltips.window(), nullptr);
    const auto* shown = tooltips.window();

    // Moving onto a child leaves the window's own area but not the window.
    moveMouse (child.getScreenBounds().getCentre());
    EXPECT_EQ (tooltips.window(), shown);

    moveMouse (screen.getBottomRight() + juce::Point<int> (100, 100));
    pumpMessagesUntil ([&] { return tooltips.window() == nullptr; });
    EXPECT_EQ (tooltips.window(), nullptr);
}
