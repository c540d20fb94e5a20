#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"

/** After Ctrl-C: names the products that were never started, so that
    nobody has to guess where the run stopped, and returns the exit code
    a shell expects of an interrupted program. */
int stoppedBefore (const Product* first, const Product* end, Console& console);
