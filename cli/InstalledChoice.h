#pragma once

#include "catalog/Product.h"
#include "cli/Outcomes.h"

/** The installed products with the given ids, in the order given, from the
    products offered; all of them when no id is given. An id of nothing
    installed is named as such among the outcomes, as a failure, and makes
    allFound false. */
juce::Array<Product> installedWithIds (const juce::Array<Product>& installed, const juce::StringArray& ids, Outcomes& outcomes,
                                       const juce::String& nothingToDo, bool& allFound);
