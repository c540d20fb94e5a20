#include "cli/UninstallCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/JsonCodes.h"
#include "cli/NotStarted.h"
#include "cli/OtherInstallWait.h"
#include "cli/Outcomes.h"
#include "cli/ProductChoice.h"
#include "install/InstalledProducts.h"
#include "install/ProductState.h"
#include "common/EscapedText.h"

#include <string>

namespace
{
    /** One question for all the products, on the terminal rather than among
        the results, so that `uninstall ... > file` still shows it. */
    bool confirmed (const juce::Array<Product>& products, Console& console)
    {
        console.err << "These products' AU, VST3 and standalone app (where installed) will be moved to the Trash:\n";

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
                outcomes.add (product, JsonCodes::notInstalled, true, "Not installed, so there was nothing to uninstall.");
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
        return stoppedBefore (console);

    const auto chosen = productsWithIds (withRecorded (catalog.value_or (juce::Array<Product>())), request.ids, console);

    if (! chosen.has_value())
        return usageError;

    Outcomes outcomes (request, console);
    const auto products = installedOnes (*chosen, outcomes);

    if (products.isEmpty())
        return outcomes.finish (allDone);

    if (request.dryRun)
    {
        for (const auto& product : products)
            outcomes.add (product, JsonCodes::wouldUninstall, true, "Would be uninstalled (moved to the Trash).");

        return outcomes.finish (allDone);
    }

    if (! request.yes && ! canAsk (console))
    {
        console.err << "Nothing was uninstalled: without a terminal to ask on, uninstall needs --yes." << std::endl;
        return usageError;
    }

    if (! request.yes && ! confirmed (products, console))
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, products.begin(), products.end()));

        for (const auto& product : products)
            outcomes.add (product, JsonCodes::kept, true, "Not uninstalled.");

        return outcomes.finish (allDone);
    }

    auto allSucceeded = true;

    for (const auto& product : products)
    {
        if (Interrupt::requested())
            return outcomes.finish (stoppedBefore (console, &product, products.end()));

        if (request.wait)
            waitForOtherInstall (product, otherInstallWaitSeconds, console);

        const auto note = controller->uninstall (product);
        outcomes.add (product, note.ok ? JsonCodes::uninstalled : JsonCodes::failed, note.ok, note.text);
        allSucceeded = note.ok && allSucceeded;
    }

    return outcomes.finish (allSucceeded ? allDone : someFailed);
}
