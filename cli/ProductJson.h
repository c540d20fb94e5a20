#pragma once

#include "catalog/Product.h"

/** The document that `list --json` prints: the channel, and for every product
    of the catalog, in its order, its id, name, catalog version, installed
    version (null when not installed), installed formats and state. */
juce::String productListJson (const juce::String& channel, const juce::Array<Product>& products);
