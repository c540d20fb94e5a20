#pragma once

#include "catalog/Product.h"

/** The installed products of the catalog that an update would change: a
    newer version, or a move to the current name. What `update --all` does,
    and what `outdated` lists. */
juce::Array<Product> productsWithUpdates (const juce::Array<Product>& catalog);
