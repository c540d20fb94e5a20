#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `list`: the verified catalog with each product's state, as text or JSON,
    all of it or the products with the given ids; `outdated`: only the
    installed products that have an update (exit 1 when there are any, as
    a test in a script reads it); `info`: the given products' records. */
int runList (const Request& request, Console& console);
