#pragma once

#include "cli/Console.h"
#include "install/InstallJob.h"

/** Runs one install job to its end, showing its progress and outcome, and
    returns whether it succeeded. Ctrl-C asks the job to stop: a download or
    an unpack ends at once, while moving the bundles always finishes. */
bool runInstallJob (const Product& product, InstallJob::StandaloneApp app, Console& console);
