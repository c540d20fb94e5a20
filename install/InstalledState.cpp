#include "install/InstalledState.h"
#include "install/BundleVersion.h"
#include "install/Locations.h"
#include "install/PlacedFiles.h"
#include "install/PlainName.h"
#include "verify/FileDigest.h"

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

    /** Whether each bundle's Info.plist, which names its version, is still
        the one its install placed. */
    bool versionsAreThePlacedOnes (const PlacedFiles& record)
    {
        for (const auto& bundle : record.bundles)
            for (const auto& file : bundle.files)
                if (file.path == "Contents/Info.plist"
                    && fileDigest (bundle.folder().getChildFile (file.path), {}, {}) != std::optional<juce::String> (file.sha256))
                    return false;

        return true;
    }

    // Bundles that call themselves by another version than the product list
    // gives their package would look outdated for ever, and be installed
    // again at every install: while the record shows that the list's package
    // is the one in place, with the versions it placed, the copy counts as
    // the list's version. Only a copy that looks outdated is looked at.
    bool holdsTheListedPackage (const Product& product)
    {
        if (product.installedVersion.isEmpty() || product.installedVersion == product.version || product.version.isEmpty())
            return false;

        const auto record = PlacedFiles::read (product.id);
        return record.has_value() && record->version == product.version
            && (product.sha256.isEmpty() || record->packageSha256 == product.sha256)
            && versionsAreThePlacedOnes (*record);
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

    if (holdsTheListedPackage (product))
        product.installedVersion = product.version;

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
