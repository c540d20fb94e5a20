#pragma once

namespace Platform
{
    /** How the system's message box reports the button that was pressed. */
    enum class MessageBoxNumbering
    {
        /** 1 for the first button, 2 for the third, 0 for the last one or a
            dismissed box: JUCE's own meaning, and what JUCE 7's stand-in
            message box (an AlertWindow) gives. */
        firstIsOne,

        /** The button's position counted from 0: what JUCE 7 passes on
            unchanged from an NSAlert. */
        position
    };

    /** The numbering of this system's message boxes under JUCE 7. */
    MessageBoxNumbering messageBoxNumbering();
}
