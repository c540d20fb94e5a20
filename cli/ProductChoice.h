#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"

#include <optional>

/** The catalog's products with the given ids, in the order given; ids
    match in any case. An id the catalog does not have is a usage error: it
    is named on the error stream with the nearest id there is, and nothing
    is returned. */
std::optional<juce::Array<Product>> productsWithIds (const juce::Array<Product>& catalog, const juce::StringArray& ids,
                                                     Console& console);
