#pragma once

#include "catalog/CatalogResult.h"

/** Fetches and checks the catalog of one channel ("public" or "beta"):
    signature, channel, this application's version gate, then the products.
    Blocks for up to the connection time-out: run it on a worker thread. */
CatalogResult fetchCatalog (const juce::String& channel);

/** Everything fetchCatalog does with a reply once it has arrived: the
    server's refusal, or the envelope, signature, channel and version gate. */
CatalogResult checkCatalogBody (int status, const juce::String& body, const juce::String& channel);
