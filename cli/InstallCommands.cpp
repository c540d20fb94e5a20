#include "cli/InstallCommands.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/InstallRun.h"
#include "cli/NotStarted.h"
#include "cli/ProductChoice.h"
#include "cli/ProductsWithUpdates.h"
#include "cli/ProgressLine.h"
#include "install/ProductState.h"

namespace
{
    bool needsWork (const Product& product)
    {
        return offeredAction (product) != ProductAction::none;
    }

    juce::String whatWouldBeDone (const Product& product, const Request& request)
    {
        const auto what = isInstalled (product) ? "Would update " + product.installedVersion + " to " + product.version
                                                : "Would install version " + product.version;
        return what + (request.noApp ? " (the AU and VST3 only)." : ".");
    }

    /** One product's turn; false when it failed. */
    bool installOrUpdate (ManagerController& controller, const Product& product, const Request& request, Console& console)
    {
        if (request.command == Request::Command::update && ! isInstalled (product))
        {
            console.err << ProgressLine::outcome (product.name, "Not installed, so nothing was updated. "
                                                                "`quenlor-plugins install " + product.id + "` installs it.")
                        << std::endl;
            return false;
        }

        if (! needsWork (product))
        {
            console.out << ProgressLine::outcome (product.name, stateText (product) + ".") << std::endl;
            return true;
        }

        if (request.dryRun)
        {
            console.out << ProgressLine::outcome (product.name, whatWouldBeDone (product, request)) << std::endl;
            return true;
        }

        if (request.noApp)
            controller.setAppChoice (product.id, false);

        return runInstall (controller, product, console);
    }
}

int runInstallOrUpdate (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto catalog = loadProducts (*controller, request, console);

    if (! catalog.has_value())
        return controller->isCatalogLoading() ? stoppedBefore (nullptr, nullptr, console) : catalogFailed;

    juce::Array<Product> products;

    if (request.all)
    {
        products = productsWithUpdates (*catalog);

        if (products.isEmpty())
            console.out << "Everything is up to date." << std::endl;
    }
    else if (const auto chosen = productsWithIds (*catalog, request.ids, console))
    {
        products = *chosen;
    }
    else
    {
        return usageError;
    }

    auto allSucceeded = true;

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return stoppedBefore (&product, products.end(), console);

        allSucceeded = installOrUpdate (*controller, product, request, console) && allSucceeded;
    }

    if (Interrupt::requested())
        return stoppedBefore (products.end(), products.end(), console);

    return allSucceeded ? allDone : someFailed;
}
