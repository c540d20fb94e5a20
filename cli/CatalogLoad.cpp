#include "cli/CatalogLoad.h"
#include "cli/MessageLoop.h"
#include "install/InstalledState.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"

std::unique_ptr<ManagerController> makeController (const Request& request)
{
    return std::make_unique<ManagerController> (readSessionToken(),
                                                request.channel.isNotEmpty() ? request.channel : readChannel());
}

CatalogResult loadCatalog (ManagerController& controller)
{
    controller.loadCatalog();

    if (! MessageLoop::runUntil ([&controller] { return ! controller.isCatalogLoading(); }))
    {
        CatalogResult interrupted;
        interrupted.error = "Stopped.";
        return interrupted;
    }

    auto catalog = controller.getCatalog();

    for (auto& product : catalog.products)
        detectInstalledCopy (product);

    return catalog;
}
