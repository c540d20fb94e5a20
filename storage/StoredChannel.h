#pragma once

#include <juce_core/juce_core.h>

/** The chosen catalog channel: "beta" when the channel file says exactly
    that, "public" in every other case. */
juce::String readChannel();

/** Remembers the channel: the file holds "beta" while the beta channel is
    chosen and is absent otherwise. Failures are silent; the choice then holds
    for this run only. */
void writeChannel (const juce::String& channel);
