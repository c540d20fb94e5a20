#pragma once

#include "catalog/CatalogResult.h"
#include "cli/Request.h"
#include "controller/ManagerController.h"

#include <memory>

/** The manager's controller as a command uses it: the stored session, and the
    asked channel or else the one the user chose last. */
std::unique_ptr<ManagerController> makeController (const Request& request);

/** Loads the controller's catalog, with its checks, as the window does, and
    fills in each product's installed copy. An interrupted load ends with an
    error. */
CatalogResult loadCatalog (ManagerController& controller);
