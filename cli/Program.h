#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** The program's work for one command read from the command line: the
    start-up housekeeping that the window does too, then the command.
    Returns the exit code. */
int runProgram (const Request& request, Console& console);
