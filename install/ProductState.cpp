#include "install/ProductState.h"
#include "common/VersionCompare.h"
#include "install/Locations.h"

bool isInstalled (const Product& product)
{
    return product.installedVersion.isNotEmpty();
}

bool hasUpdate (const Product& product)
{
    return compareVersions (product.installedVersion, product.version) < 0;
}

bool isUnderEarlierName (const Product& product)
{
    return isInstalled (product)
        && ! Locations::au (product).isDirectory()
        && ! Locations::vst3 (product).isDirectory()
        && ! Locations::app (product).isDirectory();
}

ProductState stateOf (const Product& product)
{
    if (! isInstalled (product))
        return ProductState::notInstalled;

    if (isUnderEarlierName (product))
        return ProductState::underEarlierName;

    return hasUpdate (product) ? ProductState::updateAvailable : ProductState::upToDate;
}

juce::String stateText (const Product& product)
{
    if (! isInstalled (product))
        return "Not installed";

    if (hasUpdate (product))
        return "Update available: " + product.version;

    return "Up to date";
}
