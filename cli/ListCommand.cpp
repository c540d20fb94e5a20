#include "cli/ListCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/ProductJson.h"
#include "cli/ProductTable.h"

int runList (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto products = loadProducts (*controller, console);

    if (! products.has_value())
        return catalogFailed;

    if (request.json)
        console.out << productListJson (controller->getChannel(), *products);
    else
        console.out << productTable (*products);

    console.out.flush();
    return allDone;
}
