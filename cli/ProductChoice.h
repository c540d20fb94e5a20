#pragma once

#include "catalog/Product.h"

/** The products a command was given ids for, or the usage error of the ids
    that no product has. */
struct ChosenProducts
{
    juce::Array<Product> products;
    juce::String problem;   // empty when every id was found
};

/** The catalog's products with the given ids, in the order given; ids
    match in any case. An id the catalog does not have makes the problem,
    which names it with the nearest id there is. */
ChosenProducts productsWithIds (const juce::Array<Product>& catalog, const juce::StringArray& ids);

/** The usage error for ids that are none of the known ones: each named, with
    the nearest known id, and where the ids are shown. */
juce::String unknownIdsProblem (const juce::StringArray& unknown, const juce::StringArray& known);
