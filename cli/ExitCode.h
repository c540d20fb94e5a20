#pragma once

/** How the program ends, as scripts see it. */
enum ExitCode
{
    allDone = 0,
    someFailed = 1,
    updatesExist = 1,   // outdated: there is something to update, so that `if quenlor-plugins outdated` reads as asked
    usageError = 2,
    catalogFailed = 3,
    listedWithoutCatalog = 4,
    interrupted = 130   // as shells report a program that SIGINT ended
};
