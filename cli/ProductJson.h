#pragma once

#include "cli/StateWords.h"

/** The document that `list --json` prints: the channel, and for every product
    of the catalog, in its order, its id, name, catalog version, installed
    version (null when not installed), installed formats, and state, in words
    and as a code. From the records, the installed products with the version
    installed last. With details (`info --json`), each product also has its
    download's size in bytes and its release notes. */
juce::String productListJson (const juce::String& channel, const juce::Array<Product>& products,
                              ListedFrom from = ListedFrom::catalog, bool withDetails = false);
