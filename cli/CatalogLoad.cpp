#include "cli/CatalogLoad.h"
#include "cli/MessageLoop.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"

std::unique_ptr<ManagerController> makeController (const Request& request)
{
    return std::make_unique<ManagerController> (readSessionToken(),
                                                request.channel.isNotEmpty() ? request.channel : readChannel());
}

std::optional<juce::Array<Product>> loadProducts (ManagerController& controller, Console& console)
{
    controller.loadCatalog();

    if (! MessageLoop::runUntil ([&controller] { return ! controller.isCatalogLoading(); }))
        return std::nullopt;

    const auto& catalog = controller.getCatalog();

    if (catalog.error.isNotEmpty())
    {
        console.err << catalog.error << std::endl;
        return std::nullopt;
    }

    return controller.productsAsInstalled();
}
