#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"

/** After Ctrl-C: names the products from first to end that were never
    started (none, when the run stopped before it had chosen them), so that
    nobody has to guess where the run stopped, and returns the exit code a
    shell expects of an interrupted program. */
int stoppedBefore (Console& console, const Product* first = nullptr, const Product* end = nullptr);
