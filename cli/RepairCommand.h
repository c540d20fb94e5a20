#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `repair`: checks each product's files, and reinstalls the version that
    was installed of each damaged one, through the same install job as an
    update, from the download cache when it holds the package. */
int runRepairCommand (const Request& request, Console& console);
