#include "install/ProductState.h"
#include "common/VersionCompare.h"
#include "common/EscapedText.h"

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
    return isInstalled (product) && product.installedUnderEarlierName;
}

ProductState stateOf (const Product& product)
{
    if (! isInstalled (product))
        return ProductState::notInstalled;

    if (isUnderEarlierName (product))
        return ProductState::underEarlierName;

    return hasUpdate (product) ? ProductState::updateAvailable : ProductState::upToDate;
}

ProductAction offeredAction (const Product& product)
{
    switch (stateOf (product))
    {
        case ProductState::notInstalled:     return ProductAction::install;
        case ProductState::updateAvailable:  return ProductAction::update;
        case ProductState::underEarlierName: return ProductAction::moveToCurrentName;
        case ProductState::upToDate:         return ProductAction::none;
    }

    return ProductAction::none;
}

juce::String stateText (const Product& product)
{
    switch (stateOf (product))
    {
        case ProductState::notInstalled:     return "Not installed";
        case ProductState::updateAvailable:  return "Update available: " + escapedText (product.version);
        case ProductState::underEarlierName: return "Installed under an earlier name";
        case ProductState::upToDate:         return "Up to date";
    }

    return {};
}
