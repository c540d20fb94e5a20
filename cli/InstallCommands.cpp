#include "cli/InstallCommands.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/InstallRun.h"
#include "cli/JsonCodes.h"
#include "cli/NotStarted.h"
#include "cli/OtherInstallWait.h"
#include "cli/Outcomes.h"
#include "cli/ProductChoice.h"
#include "install/OfflineFolder.h"
#include "install/ProductsWithUpdates.h"
#include "install/ProductState.h"
#include "common/EscapedText.h"

namespace
{
    bool needsWork (const Product& product)
    {
        return offeredAction (product) != ProductAction::none;
    }

    void tellWhatWouldBeDone (const Product& product, const Request& request, Outcomes& outcomes)
    {
        const auto update = isInstalled (product);
        const auto what = update ? "Would update " + escapedText (product.installedVersion) + " to " + escapedText (product.version)
                                 : "Would install version " + escapedText (product.version);
        outcomes.add (product, update ? JsonCodes::wouldUpdate : JsonCodes::wouldInstall, true,
                      what + (request.noApp ? " (the AU and VST3 only)." : "."));
    }

    /** One product's turn; false when it failed. */
    bool installOrUpdate (ManagerController& controller, const Product& product, const Request& request, Outcomes& outcomes,
                          Console& console)
    {
        if (request.command == Request::Command::update && ! isInstalled (product))
        {
            outcomes.add (product, JsonCodes::notInstalled, false,
                          "Not installed, so nothing was updated. `quenlor-plugins install " + escapedText (product.id) + "` installs it.");
            return false;
        }

        if (! needsWork (product))
        {
            outcomes.add (product, JsonCodes::upToDate, true, stateText (product) + ".");
            return true;
        }

        if (request.dryRun)
        {
            tellWhatWouldBeDone (product, request, outcomes);
            return true;
        }

        if (request.wait)
            waitForOtherInstall (product, otherInstallWaitSeconds, console);

        if (request.noApp)
            controller.setAppChoice (product.id, false);

        const auto wasInstalled = isInstalled (product);
        const auto note = runInstall (controller, product, ! request.quiet, console);
        const auto code = ! note.ok ? JsonCodes::failed : wasInstalled ? JsonCodes::updated : JsonCodes::installed;
        outcomes.add (product, code, note.ok, note.text, controller.downloadServerFor (product.id));
        return note.ok;
    }

    /** With --from and --all, the products the folder holds a package for;
        the others are named, as the folder can't bring them. */
    juce::Array<Product> heldByFolder (const juce::Array<Product>& products, Console& console)
    {
        juce::Array<Product> held;
        juce::StringArray left;

        for (const auto& product : products)
        {
            if (OfflineFolder::holdsPackage (product))
                held.add (product);
            else
                left.add (escapedText (product.name));
        }

        if (! left.isEmpty())
            console.err << "Not in the folder, so left as they are: " << left.joinIntoString (", ") << ". "
                        << "`quenlor-plugins download --to DIR ID` adds a product on a connected machine." << std::endl;

        return held;
    }
}

int runInstallOrUpdate (const Request& request, Console& console)
{
    const auto fromFolder = request.fromFolder != juce::File();
    const auto controller = makeController (request);
    const auto catalog = fromFolder ? loadFolderProducts (*controller, request, console)
                                    : loadProducts (*controller, request, console);

    if (! catalog.has_value())
        return controller->isCatalogLoading() ? stoppedBefore (console) : catalogFailed;

    juce::Array<Product> products;

    if (request.all && request.command == Request::Command::install)
    {
        products = heldByFolder (*catalog, console);

        if (products.isEmpty())
            console.err << "The folder holds no product's package." << std::endl;
    }
    else if (request.all)
    {
        const auto withUpdates = productsWithUpdates (*catalog);
        products = fromFolder ? heldByFolder (withUpdates, console) : withUpdates;

        if (withUpdates.isEmpty())
            console.err << "Everything is up to date." << std::endl;
    }
    else if (const auto chosen = productsWithIds (*catalog, request.ids, console))
    {
        products = *chosen;
    }
    else
    {
        return usageError;
    }

    Outcomes outcomes (request, console);
    auto allSucceeded = true;

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, &product, products.end()));

        allSucceeded = installOrUpdate (*controller, product, request, outcomes, console) && allSucceeded;
    }

    if (Interrupt::requested())
        return outcomes.finish (stoppedBefore (console));

    return outcomes.finish (allSucceeded ? allDone : someFailed);
}
