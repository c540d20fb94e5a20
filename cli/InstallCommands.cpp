#include "cli/InstallCommands.h"
#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/InstallRun.h"
#include "cli/JsonCodes.h"
#include "cli/NotStarted.h"
#include "cli/OtherInstallWait.h"
#include "cli/Outcomes.h"
#include "cli/ProductChoice.h"
#include "cli/SafeProducts.h"
#include "install/InstalledState.h"
#include "install/OfflineFolder.h"
#include "install/PlacedFiles.h"
#include "install/ProductsWithUpdates.h"
#include "install/ProductState.h"
#include "install/StandaloneAppChoice.h"
#include "common/EscapedText.h"

namespace
{
    // `install` without --no-app asks for the app, and so adds it to a copy
    // installed without it; but not again and again when the package is
    // known to hold none.
    bool addsApp (const Product& product, const Request& request)
    {
        const auto asked = request.command == Request::Command::install && ! request.noApp;

        if (! addsMissingApp (product, asked))
            return false;

        const auto record = PlacedFiles::read (product.id);
        return ! record.has_value() || record->packageHoldsApp.value_or (true);
    }

    bool needsWork (const Product& product, const Request& request)
    {
        return offeredAction (product) != ProductAction::none || addsApp (product, request);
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
    bool installOrUpdate (ManagerController& controller, Product product, const Request& request, Outcomes& outcomes,
                          Console& console)
    {
        // What the other install left is what this one starts from.
        if (request.wait && ! request.dryRun && waitForOtherInstall (product, otherInstallWaitSeconds, console))
            detectInstalledCopy (product);

        if (request.command == Request::Command::update && ! isInstalled (product))
        {
            outcomes.add (product, JsonCodes::notInstalled, false,
                          "Not installed, so nothing was updated. `quenlor-plugins install " + escapedText (product.id) + "` installs it.");
            return false;
        }

        if (! needsWork (product, request))
        {
            outcomes.add (product, JsonCodes::upToDate, true, stateText (product) + ".");
            return true;
        }

        if (request.dryRun)
        {
            tellWhatWouldBeDone (product, request, outcomes);
            return true;
        }

        if (request.noApp)
            controller.setAppChoice (product.id, false);
        else if (addsApp (product, request))
            controller.setAppChoice (product.id, true);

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

    /** With --all: install, every product of the list (of the folder's
        list, those it holds a package for); update, the installed ones that
        have an update. */
    juce::Array<Product> allAsked (const juce::Array<Product>& catalog, const Request& request, Console& console)
    {
        const auto fromFolder = request.fromFolder != juce::File();

        if (request.command == Request::Command::install)
        {
            const auto products = fromFolder ? heldByFolder (catalog, console) : catalog;

            if (fromFolder && products.isEmpty())
                console.err << "The folder holds no product's package." << std::endl;

            return products;
        }

        const auto withUpdates = productsWithUpdates (catalog);

        if (withUpdates.isEmpty())
            console.err << "Everything is up to date." << std::endl;

        return fromFolder ? heldByFolder (withUpdates, console) : withUpdates;
    }
}

int runInstallOrUpdate (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto catalog = request.fromFolder != juce::File() ? loadFolderProducts (*controller, request, console)
                                                             : loadProducts (*controller, request, console);

    if (! catalog.has_value())
        return catalogNotLoaded (*controller, request, console);

    const auto chosen = request.all ? ChosenProducts { allAsked (*catalog, request, console), {} }
                                    : productsWithIds (*catalog, request.ids);

    if (chosen.problem.isNotEmpty())
        return failedBeforeAnyProduct (request, console, controller->getChannel(), JsonCodes::unknownId, chosen.problem, usageError);

    Outcomes outcomes (request, console);
    auto allSucceeded = true;
    const auto products = withSafeNames (chosen.products, outcomes, allSucceeded);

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
