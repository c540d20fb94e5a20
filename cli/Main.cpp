#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "cli/Program.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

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
    return runProgram (*parsed.request, console);
}
