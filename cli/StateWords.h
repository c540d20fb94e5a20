#pragma once

#include "install/ProductState.h"

/** Where listed products come from: the catalog, or, when it cannot be
    reached, the records of what is installed, which know no newer version. */
enum class ListedFrom { catalog, records };

/** A product's state as the program prints it, in the list and in its JSON:
    "not installed", "up to date", "update available" or
    "installed under an earlier name"; from the records, "installed". */
juce::String stateWords (const Product& product, ListedFrom from);

/** The same state as a fixed code for scripts (see JsonCodes). */
juce::String stateCode (const Product& product, ListedFrom from);
