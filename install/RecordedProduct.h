#pragma once

#include "catalog/Product.h"
#include "install/PlacedFiles.h"

/** The installed product as its install recorded it, for a repair: that
    version's package, and the formats that were placed then, whatever is
    left of them now. */
Product asRecorded (Product product, const PlacedFiles& record);
