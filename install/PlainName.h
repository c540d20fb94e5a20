#pragma once

#include "catalog/Product.h"

/** True when a name from the catalog can stand as one file or folder name:
    not empty, not "." or "..", and free of path separators, colons and
    control characters. */
bool isPlainName (const juce::String& name);

/** True when the product's id and bundle name, which become paths, are both
    plain names. */
bool hasPlainNames (const Product& product);

/** What the user is told when a product's names cannot be used as paths. */
juce::String unsafeNamesMessage (const Product& product);
