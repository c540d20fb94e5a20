#include "cli/ListCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/NotStarted.h"
#include "cli/ProductJson.h"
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
        if (request.json)
            console.out << productListJson (channel, products, from);
        else
            console.out << productTable (products, from, tableWidth (console));

        console.out.flush();
    }
}

int runList (const Request& request, Console& console)
{
    const auto controller = makeController (request);

    const auto outdated = request.command == Request::Command::outdated;

    if (const auto products = loadProducts (*controller, request, console))
    {
        show (request, controller->getChannel(), outdated ? productsWithUpdates (*products) : *products, ListedFrom::catalog, console);
        return allDone;
    }

    if (controller->isCatalogLoading())
        return stoppedBefore (console);

    // The records know what is installed, not what is newer.
    if (outdated)
        return catalogFailed;

    // Without the catalog, what is installed is still known from the records.
    show (request, controller->getChannel(), InstalledProducts::recorded(), ListedFrom::records, console);
    return listedWithoutCatalog;
}
