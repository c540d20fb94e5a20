#pragma once

#include "cli/StateWords.h"

/** Products as `info` shows them: for each, its name and id, then a line
    each for the catalog version and the download's size, the installed
    version and formats, the state, and the release notes; a blank line
    between products. */
juce::String productRecords (const juce::Array<Product>& products, ListedFrom from = ListedFrom::catalog);
