#include "install/StandaloneAppChoice.h"
#include "install/ProductState.h"

InstallJob::StandaloneApp standaloneAppFor (const Product& product, std::optional<bool> chosenByUser)
{
    using App = InstallJob::StandaloneApp;

    if (isInstalled (product))
        return product.installedFormats.contains ("App") ? App::place : App::leaveOut;

    if (! chosenByUser.has_value())
        return App::placeIfInPackage;

    return *chosenByUser ? App::place : App::leaveOut;
}
