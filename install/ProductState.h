#pragma once

#include "catalog/Product.h"

/** Where a product stands, from its catalog version and the installed copy
    that detectInstalledCopy found. */
enum class ProductState { notInstalled, upToDate, updateAvailable, underEarlierName };

bool isInstalled (const Product& product);

/** True when the installed copy is older than the catalog's. */
bool hasUpdate (const Product& product);

/** Installed, but only under one of the product's earlier names: an install
    puts it under its current name and moves the earlier bundles away. */
bool isUnderEarlierName (const Product& product);

ProductState stateOf (const Product& product);

/** The state as a product row says it: "Not installed", "Up to date" or
    "Update available: 2.1.0". */
juce::String stateText (const Product& product);
