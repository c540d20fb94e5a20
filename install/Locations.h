#pragma once

#include "catalog/Product.h"

/** Where a product's bundles live, all below the user's home folder. */
namespace Locations
{
    juce::File au (const Product&);
    juce::File vst3 (const Product&);
    juce::File app (const Product&);

    /** The product's existing bundles under its earlier names, AU, VST3 and
        App per name, leaving out any that is one of its current locations. */
    juce::Array<juce::File> former (const Product&);
}
