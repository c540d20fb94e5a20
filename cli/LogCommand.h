#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `log`: the newest entries of the support log that the window and the
    program share, oldest first. */
int runLog (const Request& request, Console& console);
