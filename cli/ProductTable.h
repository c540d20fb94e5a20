#pragma once

#include "cli/StateWords.h"

#include <limits>

/** The list as people read it: a heading, then one line per product with its
    id, name, catalog version, installed version and formats, and state, in
    columns as wide as their longest entry. From the records, the version is
    the one installed last. A table wider than width characters is written
    compactly (shorter headings and words, then names cut short with an
    ellipsis), and where even that is too wide, as lines per product (id and
    name, versions, state), so that a terminal doesn't wrap it. */
juce::String productTable (const juce::Array<Product>& products, ListedFrom from = ListedFrom::catalog,
                           int width = std::numeric_limits<int>::max());
