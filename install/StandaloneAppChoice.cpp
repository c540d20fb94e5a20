#include "install/StandaloneAppChoice.h"
#include "install/ProductState.h"

InstallJob::StandaloneApp standaloneAppFor (const Product& product, std::optional<bool> chosenByUser)
{
    using App = InstallJob::StandaloneApp;

    // A copy installed without the app may be of a product that has none:
    // the app is then added only if the package holds one.
    if (isInstalled (product))
        return product.installedFormats.contains ("App") ? App::place
             : addsMissingApp (product, chosenByUser) ? App::placeIfInPackage
                                                      : App::leaveOut;

    if (! chosenByUser.has_value())
        return App::placeIfInPackage;

    return *chosenByUser ? App::place : App::leaveOut;
}

bool addsMissingApp (const Product& product, std::optional<bool> chosenByUser)
{
    return isInstalled (product) && ! isUnderEarlierName (product) && ! product.installedFormats.contains ("App")
        && chosenByUser.value_or (false);
}
