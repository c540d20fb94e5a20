#pragma once

#include "catalog/Product.h"

/** The products the manager has installed, as the inventory in the data
    folder keeps them, and the changes that installs, updates and uninstalls
    make to it. Nothing here ever stops the work it records: a record that
    cannot be stored is left to be rebuilt. */
namespace InstalledProducts
{
    /** After an install or update of the product: its record, with the
        bundles now in place. */
    void recordInstall (const Product& product, const juce::String& channel);

    /** After an uninstall of the product: its record goes, with the record
        of the files its install placed. */
    void recordUninstall (const Product& product);

    /** Brings the records of the catalog's products in line with what is
        on disk: the products are those of a catalog, with their installed
        copies filled in. A missing or unreadable record is so rebuilt. The
        records of products no longer in the catalog stay. */
    void rebuildFrom (const juce::Array<Product>& detected, const juce::String& channel);

    /** The recorded products that are still on disk, with their installed
        copies filled in, and the recorded version as their version. */
    juce::Array<Product> recorded();
}
