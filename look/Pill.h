#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a 22-pixel-high status pill, a tinted capsule with a dot and the
    text, with its top-left corner at (x, y). Returns its width, so that the
    next pill can follow it. */
float drawPill (juce::Graphics& g, float x, float y, const juce::String& text, juce::Colour colour);
