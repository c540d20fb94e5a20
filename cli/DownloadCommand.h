#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `download`: the catalog's envelope, exactly as the server sent it, and the
    chosen products' packages into a folder of installers (see
    install/OfflineFolder), one after another; a failure does not stop the
    others, and a package already there and whole is not fetched again. */
int runDownload (const Request& request, Console& console);
