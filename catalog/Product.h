#pragma once

#include <juce_core/juce_core.h>

/** One product of the catalog, with the installed state that the main
    component fills in on its own copy. A plain value: rows and install jobs
    each get their own copy. */
struct Product
{
    juce::String id;
    juce::String name;
    juce::String version;
    juce::String bundleName;
    juce::String downloadUrl;
    juce::String sha256;
    juce::String notes;
    juce::StringArray formerBundles;
    juce::int64 size = 0;
    juce::String installedVersion;
    juce::StringArray installedFormats;
    bool installedUnderEarlierName = false;   // found only under one of formerBundles

    /** Set for a product listed from a folder made by `quenlor-plugins
        download`: its package is taken from this file, checked against the
        fingerprint, and nothing is downloaded. */
    juce::File packageFile;
};

/** Reads one element of the catalog's "products". No key is mandatory and no
    entry is rejected; earlier bundle names that are not plain names are
    dropped. */
Product readProduct (const juce::var& entry, const juce::String& serverUrl);
