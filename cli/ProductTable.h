#pragma once

#include "catalog/Product.h"

/** The list as people read it: a heading, then one line per product with its
    id, name, catalog version, installed version and formats, and state, in
    columns as wide as their longest entry. */
juce::String productTable (const juce::Array<Product>& products);
