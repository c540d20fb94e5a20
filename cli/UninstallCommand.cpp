#include "cli/UninstallCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/ProductChoice.h"
#include "cli/ProgressLine.h"
#include "install/InstalledProducts.h"
#include "install/ProductState.h"

#include <string>

namespace
{
    bool confirmed (const Product& product, Console& console)
    {
        console.out << "Uninstall " << product.name << "? This moves its AU, VST3 and standalone app "
                       "(if installed) to the Trash. [y/N] " << std::flush;

        std::string answer;

        if (! std::getline (console.in, answer))
            return false;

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

    /** One product's turn; false when it failed. */
    bool uninstall (ManagerController& controller, const Product& product, const Request& request, Console& console)
    {
        if (! isInstalled (product))
        {
            console.err << ProgressLine::outcome (product.name, "Not installed, so nothing was uninstalled.") << std::endl;
            return false;
        }

        if (! request.yes && ! confirmed (product, console))
        {
            console.out << ProgressLine::outcome (product.name, "Not uninstalled.") << std::endl;
            return true;
        }

        const auto note = controller.uninstall (product);
        (note.ok ? console.out : console.err) << ProgressLine::outcome (product.name, note.text) << std::endl;
        return note.ok;
    }
}

int runUninstall (const Request& request, Console& console)
{
    if (! request.yes && ! console.inIsTerminal)
    {
        console.err << "Nothing was uninstalled: without a terminal to ask on, uninstall needs --yes." << std::endl;
        return usageError;
    }

    const auto controller = makeController (request);
    const auto catalog = loadProducts (*controller, console);

    if (! catalog.has_value() && controller->isCatalogLoading())
        return catalogFailed;

    const auto products = productsWithIds (withRecorded (catalog.value_or (juce::Array<Product>())), request.ids, console);

    if (! products.has_value())
        return usageError;

    auto allSucceeded = true;

    for (const auto& product : *products)
    {
        if (Interrupt::requested())
            return someFailed;

        allSucceeded = uninstall (*controller, product, request, console) && allSucceeded;
    }

    return allSucceeded ? allDone : someFailed;
}
