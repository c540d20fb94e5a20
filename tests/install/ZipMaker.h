#pragma once

#include <juce_core/juce_core.h>

/** Makes an archive with make_zip.py from triples of kind, name and value
    (an optional "--zip64" first), and returns it. */
juce::File makeZip (const juce::File& zip, const juce::StringArray& entries);
