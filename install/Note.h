#pragma once

#include <juce_core/juce_core.h>

/** The outcome of the last action on a product, shown under its row. A note
    with an empty text is not shown. */
struct Note
{
    bool ok = true;
    juce::String text;
};
