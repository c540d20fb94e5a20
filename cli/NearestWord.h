#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The candidate closest to a mistyped word, as "did you mean" offers it:
    the one fewest letter edits away (case aside), if it is close enough to
    be what was meant rather than another word altogether. */
std::optional<juce::String> nearestWord (const juce::String& word, const juce::StringArray& candidates);
