#pragma once

#include "cli/StateWords.h"

/** The list as people read it: a heading, then one line per product with its
    id, name, catalog version, installed version and formats, and state, in
    columns as wide as their longest entry. From the records, the version is
    the one installed last. */
juce::String productTable (const juce::Array<Product>& products, ListedFrom from = ListedFrom::catalog);
