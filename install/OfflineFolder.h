#pragma once

#include "catalog/CatalogResult.h"

#include <functional>

/** A folder of installers for machines without the internet, made by
    `quenlor-plugins download` on a connected one. Its layout is a stable
    format (the README describes it):

        catalog-public.json     the public catalog's envelope, byte for byte
        catalog-beta.json       as the server sent it, signature and all
        packages/SHA256.zip     each package, named by its fingerprint

    Nothing in it is trusted: the envelope is checked as an online catalog
    is (signature with the compiled-in key, channel, version gate), and each
    package against its fingerprint as it is read. */
namespace OfflineFolder
{
    juce::File catalogFile (const juce::File& folder, const juce::String& channel);
    juce::File packagesFolder (const juce::File& folder);
    juce::File packageFile (const juce::File& folder, const juce::String& sha256);

    /** Reads the channel's envelope from the folder and checks it. Every
        product of the catalog is listed, each with its packageFile set
        (whether or not the folder holds it); a failure names the file and
        what is wrong with it. Reads no more than the envelope. */
    CatalogResult readCatalog (const juce::File& folder, const juce::String& channel);

    /** Whether the folder holds a file under the product's fingerprint
        (checked or not): the products a folder is said to hold. */
    bool holdsPackage (const Product& product);

    /** What stands at the name when it is neither an ordinary file nor
        nothing, as "a named pipe", "a link" or "a folder"; empty otherwise.
        Looks without opening or following it. */
    juce::String specialFileAt (const juce::File& file);

    /** Writes the envelope as the channel's, byte for byte, replacing the
        one there in a single rename; the folder is made when missing. */
    juce::Result writeCatalog (const juce::File& folder, const juce::String& channel, const juce::MemoryBlock& envelope);

    using Progress = std::function<void (juce::int64 done, juce::int64 total)>;

    /** Reads the product's package from its packageFile, checking its size
        and fingerprint as it goes, and writes the bytes to the open file
        `destination` (-1: nowhere, only the check). The failure names the
        file and says what is wrong: missing, incomplete, changed or
        damaged, unreadable, a link or a special file (never opened in a way
        that could wait). shouldStop is asked between pieces; a stop fails
        with "Cancelled.". */
    juce::Result readPackage (const Product& product, int destination,
                              const std::function<bool()>& shouldStop = {}, const Progress& progress = {});

    /** readPackage with nowhere to write: the whole check. */
    juce::Result checkPackage (const Product& product, const std::function<bool()>& shouldStop = {});
}
