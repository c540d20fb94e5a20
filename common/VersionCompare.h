#pragma once

#include <juce_core/juce_core.h>

/** Compares dotted versions part by part as numbers: -1 if a is older than b,
    0 if equal, 1 if newer. A missing part counts as 0, and each part's value is
    its leading number ("2-beta" is 2, "b3" is 0). */
int compareVersions (const juce::String& a, const juce::String& b);
