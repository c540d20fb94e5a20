#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Clicks a point of a window on the desktop as the system hands a click to
    it: a move there, the button going down, and up again, each through the
    window's peer. The mouse buttons are given as modifiers (right-click:
    juce::ModifierKeys::rightButtonModifier); as on a real system, the
    release carries none. */
inline void clickThroughPeer (juce::Component& window, juce::Point<int> positionInWindow, juce::ModifierKeys buttons)
{
    using Source = juce::MouseInputSource;
    auto* peer = window.getPeer();
    jassert (peer != nullptr);
    auto time = juce::Time::currentTimeMillis();

    for (const auto mods : { juce::ModifierKeys(), buttons, juce::ModifierKeys() })
        peer->handleMouseEvent (Source::InputSourceType::mouse, positionInWindow.toFloat(), mods, Source::defaultPressure,
                                Source::defaultOrientation, ++time);
}

/** Clicks the centre of a component inside a window on the desktop. */
inline void clickThroughPeer (juce::Component& window, juce::Component& target, juce::ModifierKeys buttons)
{
    clickThroughPeer (window, window.getLocalPoint (&target, target.getLocalBounds().getCentre()), buttons);
}
