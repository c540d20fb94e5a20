#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The candidate closest to a mistyped word, as "did you mean" offers it:
    the one fewest letter edits away (case aside), if it is close enough to
    be what was meant rather than another word altogether. */
std::optional<juce::String> nearestWord (const juce::String& word, const juce::StringArray& candidates);

/** The nearest word offered as a question (" Did you mean "install"?"), to
    follow a message naming the mistyped one; empty when none is near. */
juce::String didYouMean (const juce::String& word, const juce::StringArray& candidates);
