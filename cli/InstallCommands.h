#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `install` and `update`: the same install jobs as the window's rows, one
    after another; a failure does not stop the others. */
int runInstallOrUpdate (const Request& request, Console& console);
