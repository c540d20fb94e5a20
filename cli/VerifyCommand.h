#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `verify`: checks installed products' files against what their installs
    placed, one product after another, without the catalog; exit 0 only
    when none is damaged. */
int runVerifyCommand (const Request& request, Console& console);
