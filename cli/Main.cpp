#include "cli/AccountCommands.h"
#include "cli/CommandLine.h"
#include "cli/InstallCommands.h"
#include "cli/Interrupt.h"
#include "cli/ListCommand.h"
#include "cli/LogCommand.h"
#include "cli/UninstallCommand.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

namespace
{
    int run (const Request& request, Console& console)
    {
        using Command = Request::Command;

        switch (request.command)
        {
            case Command::list:      return runList (request, console);
            case Command::install:
            case Command::update:    return runInstallOrUpdate (request, console);
            case Command::uninstall: return runUninstall (request, console);
            case Command::login:     return runLogin (request, console);
            case Command::logout:    return runLogout (request, console);
            case Command::whoami:    return runWhoAmI (request, console);
            case Command::log:       return runLog (request, console);
        }

        return 0;
    }
}

int main (int argc, char* argv[])
{
    const auto parsed = parseCommandLine (argc, argv, std::cout, std::cerr);

    if (! parsed.request.has_value())
        return parsed.exitCode;

    Interrupt::catchCtrlC();

    // The work reports back through the message loop, as in the window.
    const juce::ScopedJuceInitialiser_GUI framework;

    Console console;
    console.outIsTerminal = ::isatty (STDOUT_FILENO) != 0;
    console.inIsTerminal = ::isatty (STDIN_FILENO) != 0;
    return run (*parsed.request, console);
}
