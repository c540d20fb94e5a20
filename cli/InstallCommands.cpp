#include "cli/InstallCommands.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/JobRun.h"
#include "cli/ProductChoice.h"
#include "cli/ProgressLine.h"
#include "install/ProductState.h"
#include "install/StandaloneAppChoice.h"

namespace
{
    // Under an earlier name, an install puts the product under its current
    // one, whatever the versions say.
    bool needsWork (const Product& product)
    {
        return ! isInstalled (product) || hasUpdate (product) || isUnderEarlierName (product);
    }

    juce::Array<Product> updatable (const juce::Array<Product>& catalog)
    {
        juce::Array<Product> products;

        for (const auto& product : catalog)
            if (isInstalled (product) && needsWork (product))
                products.add (product);

        return products;
    }

    /** One product's turn; false when it failed. */
    bool installOrUpdate (const Product& product, const Request& request, Console& console)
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

        const auto app = standaloneAppFor (product, request.noApp ? std::optional<bool> (false) : std::nullopt);
        return runInstallJob (product, app, console);
    }
}

int runInstallOrUpdate (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto catalog = loadProducts (*controller, console);

    if (! catalog.has_value())
        return catalogFailed;

    juce::Array<Product> products;

    if (request.all)
    {
        products = updatable (*catalog);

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
            return someFailed;

        allSucceeded = installOrUpdate (product, request, console) && allSucceeded;
    }

    return allSucceeded ? allDone : someFailed;
}
