#pragma once

#include "catalog/CatalogResult.h"

/** Fetches and checks the catalog of one channel ("public" or "beta"):
    signature, channel, this application's version gate, then the products.
    The session token goes along with the beta channel only; an empty one
    lets the server refuse in its own words.
    Blocks for up to the connection time-out: run it on a worker thread. */
CatalogResult fetchCatalog (const juce::String& channel, const juce::String& session = {});

/** Everything fetchCatalog does with a reply once it has arrived: the
    server's refusal, or the envelope, signature, channel and version gate. */
CatalogResult checkCatalogBody (int status, const juce::String& body, const juce::String& channel);

/** The words a failed check of an envelope is told in. */
struct EnvelopeWords
{
    juce::String unreadable, unverified, wrongCatalog;
};

/** The checks of checkCatalogBody on an envelope read from elsewhere (a
    folder made by `quenlor-plugins download`): signature with the
    compiled-in key, channel, version gate, then the products, with that
    place's own words for a failure. */
CatalogResult checkCatalogEnvelope (const juce::String& envelope, const juce::String& channel, const EnvelopeWords& words);
