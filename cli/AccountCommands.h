#pragma once

#include "cli/Console.h"
#include "cli/Request.h"

/** `login`, `logout` and `whoami`: the window's login, logout and account
    load, told on the console instead of in the window. */
int runLogin (const Request& request, Console& console);
int runLogout (const Request& request, Console& console);
int runWhoAmI (const Request& request, Console& console);
