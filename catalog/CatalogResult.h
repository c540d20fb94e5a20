#pragma once

#include "catalog/Product.h"
#include "server/ServerAnswer.h"

/** What one catalog load produces. The products are empty whenever error is
    set; error is the one message the user is shown. */
struct CatalogResult
{
    juce::Array<Product> products;
    juce::String error;
    juce::String managerLatest;
    juce::String managerUrl;
    bool managerTooOld = false;
    bool managerUpdateAvailable = false;

    /** The envelope exactly as it arrived (signature and all), once it has
        passed every check; empty otherwise. `quenlor-plugins download`
        writes it into its folder byte for byte. */
    juce::MemoryBlock envelope;
    ServerAnswer server;    // where the list was asked for, and the answer's status
};
