#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** An archive for make_zip.py to write: where, and its words (options, then
    triples of kind, name and value). */
using ZipRecipe = std::pair<juce::File, juce::StringArray>;

/** Writes all the archives with one run of make_zip.py: a table of cases
    makes its archives together, as starting Python takes longer than
    writing most of them. */
void makeZips (const std::vector<ZipRecipe>& recipes);

/** Writes one archive, and returns it. */
juce::File makeZip (const juce::File& zip, const juce::StringArray& words);
