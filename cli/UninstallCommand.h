#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `uninstall`: moves products' bundles to the Trash as the window's
    Uninstall does, after asking on a terminal unless --yes is given. */
int runUninstall (const Request& request, Console& console);
