#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `list`: the verified catalog with each product's state, as text or JSON;
    `outdated`: only the installed products that have an update. */
int runList (const Request& request, Console& console);
