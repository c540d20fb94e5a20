#include "cli/ListCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/JsonCodes.h"
#include "cli/ProductChoice.h"
#include "cli/ProductJson.h"
#include "cli/ProductRecord.h"
#include "cli/ProductTable.h"
#include "install/ProductsWithUpdates.h"
#include "cli/TerminalWidth.h"
#include "install/InstalledProducts.h"

#include <unistd.h>

namespace
{
    // Into a file or a pipe the table goes whole; a terminal gets what fits.
    int tableWidth (const Console& console)
    {
        return console.outIsTerminal ? terminalColumns (STDOUT_FILENO) : std::numeric_limits<int>::max();
    }

    void show (const Request& request, const juce::String& channel, const juce::Array<Product>& products,
               ListedFrom from, Console& console)
    {
        const auto records = request.command == Request::Command::info;

        if (request.json)
            console.out << productListJson (channel, products, from, records);
        else if (records)
            console.out << productRecords (products, from);
        else
            console.out << productTable (products, from, tableWidth (console));

        console.out.flush();
    }

    ChosenProducts chosenFrom (const juce::Array<Product>& products, const Request& request)
    {
        return request.ids.isEmpty() ? ChosenProducts { products, {} } : productsWithIds (products, request.ids);
    }

    int showOutdated (const Request& request, const juce::String& channel, const juce::Array<Product>& products, Console& console)
    {
        const auto withUpdates = productsWithUpdates (products);

        // An empty table would only say the same less plainly.
        if (withUpdates.isEmpty() && ! request.json)
            console.err << "Everything is up to date." << std::endl;
        else
            show (request, channel, withUpdates, ListedFrom::catalog, console);

        return withUpdates.isEmpty() ? allDone : updatesExist;
    }

    int showChosen (const Request& request, const juce::String& channel, const juce::Array<Product>& products,
                    ListedFrom from, int exitCode, Console& console)
    {
        const auto chosen = chosenFrom (products, request);

        if (chosen.problem.isNotEmpty())
            return failedBeforeAnyProduct (request, console, channel, JsonCodes::unknownId, chosen.problem, usageError);

        if (request.command == Request::Command::outdated)
            return showOutdated (request, channel, chosen.products, console);

        show (request, channel, chosen.products, from, console);
        return exitCode;
    }
}

int runList (const Request& request, Console& console)
{
    const auto controller = makeController (request);

    if (const auto products = loadProducts (*controller, request, console))
        return showChosen (request, controller->getChannel(), *products, ListedFrom::catalog, allDone, console);

    // The records know what is installed, not what is newer.
    if (controller->isCatalogLoading() || request.command == Request::Command::outdated)
        return catalogNotLoaded (*controller, request, console);

    // Without the catalog, what is installed is still known from the records.
    console.err << catalogProblem (*controller, request) << std::endl;
    return showChosen (request, controller->getChannel(), InstalledProducts::recorded(), ListedFrom::records,
                       listedWithoutCatalog, console);
}
