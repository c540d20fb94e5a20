#pragma once

#include "catalog/Product.h"

/** A product that is nothing but its bundle names: all the install
    locations look at. */
inline Product named (const juce::String& bundleName, juce::StringArray former = {})
{
    Product product;
    product.bundleName = bundleName;
    product.formerBundles = std::move (former);
    return product;
}
