#pragma once

#include "cli/Console.h"
#include "controller/ManagerController.h"

/** Runs the controller's check of one installed product's files to its end,
    showing its progress unless asked not to, and returns what it found.
    Ctrl-C stops the check. */
CopyCheckResult runVerify (ManagerController& controller, const Product& product, bool showProgress, Console& console);
