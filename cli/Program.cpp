#include "cli/Program.h"
#include "cli/AccountCommands.h"
#include "cli/DownloadCommand.h"
#include "cli/InstallCommands.h"
#include "cli/ListCommand.h"
#include "cli/LogCommand.h"
#include "cli/RepairCommand.h"
#include "cli/UninstallCommand.h"
#include "cli/VerifyCommand.h"
#include "controller/StartUp.h"

namespace
{
    int runCommand (const Request& request, Console& console)
    {
        using Command = Request::Command;

        switch (request.command)
        {
            case Command::list:
            case Command::outdated:
            case Command::info:      return runList (request, console);
            case Command::install:
            case Command::update:    return runInstallOrUpdate (request, console);
            case Command::uninstall: return runUninstall (request, console);
            case Command::download:  return runDownload (request, console);
            case Command::verify:    return runVerifyCommand (request, console);
            case Command::repair:    return runRepairCommand (request, console);
            case Command::login:     return runLogin (request, console);
            case Command::logout:    return runLogout (request, console);
            case Command::whoami:    return runWhoAmI (request, console);
            case Command::log:       return runLog (request, console);
        }

        return 0;
    }
}

int runProgram (const Request& request, Console& console)
{
    runStartUpWork();
    return runCommand (request, console);
}
