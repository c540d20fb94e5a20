#pragma once

#include "cli/Outcomes.h"
#include "cli/ProductChoice.h"

/** The installed products with the given ids, in the order given, from the
    products offered; all of them when no id is given. An id of a product
    that is known (from the last product list, or installed) but not
    installed is named as such among the outcomes, as a failure, and makes
    allFound false; an id of no known product is a usage error, named with
    the nearest known id, and nothing is chosen. */
ChosenProducts installedWithIds (const juce::Array<Product>& installed, const juce::StringArray& ids, Outcomes& outcomes,
                                 const juce::String& nothingToDo, bool& allFound);
