#pragma once

#include "catalog/Product.h"

/** Where a product stands, from its catalog version and the installed copy
    that detectInstalledCopy found. */
enum class ProductState { notInstalled, upToDate, updateAvailable, underEarlierName };

/** What the user is offered to do about a product in that state: the window's
    main button and the program's install and update follow the same rule. */
enum class ProductAction { none, install, update, moveToCurrentName };

bool isInstalled (const Product& product);

/** True when the installed copy is older than the catalog's. */
bool hasUpdate (const Product& product);

/** Installed, but only under one of the product's earlier names: an install
    puts it under its current name and moves the earlier bundles away. */
bool isUnderEarlierName (const Product& product);

ProductState stateOf (const Product& product);

/** Installing where nothing is installed; updating an older copy; moving a
    copy found only under an earlier name to the current one, whatever the
    versions say; nothing for a copy that is current. */
ProductAction offeredAction (const Product& product);

/** The state as a product row says it: "Not installed", "Up to date",
    "Update available: 2.1.0" or "Installed under an earlier name". */
juce::String stateText (const Product& product);
