#include "cli/ListCommand.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/ProductJson.h"
#include "cli/ProductTable.h"

int runList (const Request& request, Console& console)
{
    const auto controller = makeController (request);
    const auto catalog = loadCatalog (*controller);

    if (catalog.error.isNotEmpty())
    {
        console.err << catalog.error << std::endl;
        return catalogFailed;
    }

    if (request.json)
        console.out << productListJson (controller->getChannel(), catalog.products);
    else
        console.out << productTable (catalog.products);

    console.out.flush();
    return allDone;
}
