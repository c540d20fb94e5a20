#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a button the style ManagerLook draws it in: "primary" for the one
    action that matters most, anything else (or nothing) draws as "secondary".
    Repaints the button. */
void setButtonStyle (juce::Button& button, const char* name);

/** True if the button was given the style "primary". */
bool isPrimary (const juce::Button& button);
