#pragma once

#include "cli/Console.h"
#include "controller/ManagerController.h"

/** Runs the controller's install (or repair) of one product to its end,
    showing its progress unless asked not to, and returns its outcome. Ctrl-C
    asks the install to stop: a download or an unpack ends at once, while
    moving the bundles always finishes. */
Note runInstall (ManagerController& controller, const Product& product, bool showProgress, Console& console,
                 Installs::Purpose purpose = Installs::Purpose::install);
