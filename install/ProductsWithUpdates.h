#pragma once

#include "catalog/Product.h"

/** The installed products of the catalog that an update would change: a
    newer version, or a move to the current name; in the catalog's order.
    What the program's `update --all` and the window's "Update all" update,
    one after another, and what `outdated` lists. */
juce::Array<Product> productsWithUpdates (const juce::Array<Product>& catalog);
