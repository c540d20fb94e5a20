#pragma once

#include "catalog/CatalogResult.h"

/** Fetches and checks the catalog of one channel ("public" or "beta"):
    signature, channel, this application's version gate, then the products.
    Blocks for up to the connection time-out: run it on a worker thread. */
CatalogResult fetchCatalog (const juce::String& channel);
