#pragma once

#include "platform/MessageBoxNumbering.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace JuceCompat
{
    /** Shows a native message box and calls back with JUCE 8's result code
        for the button pressed: with two buttons, 1 for the first and 0 for
        the second or when the box is dismissed; with three, 1, 2 and 0. */
    void showForOptionsAsync (const juce::MessageBoxOptions& options, std::function<void (int)> callback);

    /** The result code JUCE 8 gives for what a box of the given numbering
        reported, in a box of numberOfButtons buttons. */
    int messageBoxResult (int reported, int numberOfButtons, Platform::MessageBoxNumbering numbering);

    /** Test seam: boxes go to this function instead of the screen, as if
        to a system whose boxes number their buttons as given; the function
        answers through the callback in that numbering. An empty function
        restores the real boxes. */
    using MessageBoxHandler = std::function<void (const juce::MessageBoxOptions&, std::function<void (int reported)>)>;
    void replaceMessageBoxesForTesting (Platform::MessageBoxNumbering numbering, MessageBoxHandler handler);
}
