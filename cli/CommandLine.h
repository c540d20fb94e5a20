#pragma once

#include "cli/Request.h"

#include <optional>
#include <ostream>

/** What reading the command line came to: a request to carry out, or an exit
    code when there is nothing to run (help, the version, a usage error). */
struct ParsedCommandLine
{
    std::optional<Request> request;
    int exitCode = 0;
};

/** Reads the program's arguments. Help and the version are printed to out,
    usage errors to err. */
ParsedCommandLine parseCommandLine (int argc, const char* const* argv, std::ostream& out, std::ostream& err);
