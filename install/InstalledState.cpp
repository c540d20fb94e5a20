#include "install/InstalledState.h"
#include "install/BundleVersion.h"
#include "install/Locations.h"
#include "install/PlainName.h"

namespace
{
    void lookAt (Product& product, const Product& named)
    {
        const std::pair<const char*, juce::File> bundles[] {
            { "AU", Locations::au (named) },
            { "VST3", Locations::vst3 (named) },
            { "App", Locations::app (named) },
        };

        for (const auto& [label, location] : bundles)
        {
            if (! location.isDirectory())
                continue;

            product.installedFormats.addIfNotAlreadyThere (label);

            if (product.installedVersion.isEmpty())
                product.installedVersion = readBundleVersion (location);
        }
    }
}

void detectInstalledCopy (Product& product)
{
    product.installedVersion = {};
    product.installedFormats.clear();
    product.installedUnderEarlierName = false;

    // A name that isn't a plain file name could lead the look outside the
    // bundle folders; such a product counts as not installed.
    if (isPlainName (product.bundleName))
        lookAt (product, product);

    if (product.installedVersion.isNotEmpty())
        return;

    for (const auto& name : product.formerBundles)
    {
        Product earlier;
        earlier.bundleName = name;
        lookAt (product, earlier);
    }

    product.installedUnderEarlierName = product.installedVersion.isNotEmpty();
}
