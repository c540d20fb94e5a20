#pragma once

#include "catalog/Product.h"

/** Fills in which formats of the product are installed and which version,
    from the bundles on disk: the current name first (AU, VST3, App), the
    earlier names only while no version has been found. */
void detectInstalledCopy (Product& product);
