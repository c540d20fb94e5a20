#pragma once

#include "catalog/Product.h"

/** Fills in which formats of the product are installed and which version,
    from the bundles on disk: the current name first (AU, VST3, App), the
    earlier names only while no version has been found. Bundles that call
    themselves by another version than the product list's, installed from
    the very package the list names (as the install's record shows), count
    as the list's version. */
void detectInstalledCopy (Product& product);
