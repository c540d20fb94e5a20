#include "cli/UninstallCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/JsonCodes.h"
#include "cli/NotStarted.h"
#include "cli/OtherInstallWait.h"
#include "cli/Outcomes.h"
#include "cli/ProductChoice.h"
#include "cli/SafeProducts.h"
#include "install/InstalledProducts.h"
#include "install/InstalledState.h"
#include "install/ProductState.h"
#include "common/EscapedText.h"

#include <string>

namespace
{
    const char* const nothingToUninstall = "Not installed, so there was nothing to uninstall.";

    /** One question for all the products, on the terminal rather than among
        the results, so that `uninstall ... > file` still shows it. */
    bool confirmed (const juce::Array<Product>& products, Console& console)
    {
        console.err << (products.size() == 1 ? "This product's" : "These products'")
                    << " AU, VST3 and standalone app (where installed) will be moved to the Trash:\n";

        for (const auto& product : products)
            console.err << "  " << escapedText (product.name) << " (" << escapedText (product.id) << ")\n";

        console.err << "Uninstall " << (products.size() == 1 ? "it" : "them") << "? [y/N] " << std::flush;

        std::string answer;

        if (! std::getline (console.in, answer))
        {
            console.err << std::endl;
            return false;
        }

        const auto word = juce::String (answer).trim().toLowerCase();
        return word == "y" || word == "yes";
    }

    // A product no longer in the catalog, or any when the catalog can't be
    // reached, is known from the records of what is installed.
    juce::Array<Product> withRecorded (juce::Array<Product> products)
    {
        for (const auto& recorded : InstalledProducts::recorded())
            if (std::none_of (products.begin(), products.end(), [&] (const Product& p) { return p.id == recorded.id; }))
                products.add (recorded);

        return products;
    }

    /** The products there is something to uninstall of; the others are named
        as such, as a script that uninstalls twice is no failure. */
    juce::Array<Product> installedOnes (const juce::Array<Product>& products, Outcomes& outcomes)
    {
        juce::Array<Product> installed;

        for (const auto& product : products)
        {
            if (isInstalled (product))
                installed.add (product);
            else
                outcomes.add (product, JsonCodes::notInstalled, true, nothingToUninstall);
        }

        return installed;
    }

    bool canAsk (const Console& console)
    {
        return console.inIsTerminal && console.errIsTerminal;
    }
}

int runUninstall (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto catalog = loadProducts (*controller, request, console);

    if (! catalog.has_value() && controller->isCatalogLoading())
        return catalogNotLoaded (*controller, request, console);

    if (! catalog.has_value())
        console.err << catalogProblem (*controller, request) << std::endl;

    const auto chosen = productsWithIds (withRecorded (catalog.value_or (juce::Array<Product>())), request.ids);

    if (chosen.problem.isNotEmpty())
        return failedBeforeAnyProduct (request, console, {}, JsonCodes::unknownId, chosen.problem, usageError);

    Outcomes outcomes (request, console);
    auto allSucceeded = true;
    const auto products = installedOnes (withSafeNames (chosen.products, outcomes, allSucceeded), outcomes);

    if (products.isEmpty())
        return outcomes.finish (allSucceeded ? allDone : someFailed);

    if (request.dryRun)
    {
        for (const auto& product : products)
            outcomes.add (product, JsonCodes::wouldUninstall, true, "Would be uninstalled (moved to the Trash).");

        return outcomes.finish (allSucceeded ? allDone : someFailed);
    }

    if (! request.yes && ! canAsk (console))
        return failedBeforeAnyProduct (request, console, {}, JsonCodes::needsYes,
                                       "Nothing was uninstalled: without a terminal to ask on, uninstall needs --yes.", usageError);

    if (! request.yes && ! confirmed (products, console))
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, products.begin(), products.end()));

        for (const auto& product : products)
            outcomes.add (product, JsonCodes::kept, true, "Not uninstalled.");

        return outcomes.finish (allSucceeded ? allDone : someFailed);
    }

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, &product, products.end()));

        if (request.wait && waitForOtherInstall (product, otherInstallWaitSeconds, console))
        {
            // The other install may have been an uninstall's opposite, or
            // may have failed and left nothing: what is there now counts.
            auto now = product;
            detectInstalledCopy (now);

            if (! isInstalled (now))
            {
                outcomes.add (product, JsonCodes::notInstalled, true, nothingToUninstall);
                continue;
            }
        }

        const auto note = controller->uninstall (product);
        outcomes.add (product, note.ok ? JsonCodes::uninstalled : JsonCodes::failed, note.ok, note.text);
        allSucceeded = note.ok && allSucceeded;
    }

    return outcomes.finish (allSucceeded ? allDone : someFailed);
}
