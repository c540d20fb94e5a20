#include "cli/CommandLine.h"
#include "cli/CompletionIds.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/Program.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
    // A result that never reached its file or pipe (a full disk, a reader
    // gone) must not look like success to the script that asked for it.
    int afterWritingOut (int exitCode)
    {
        if (std::cout.flush().good())
            return exitCode;

        std::cerr << "quenlor-plugins: couldn't write the output (a full disk, or a closed pipe)." << std::endl;
        return exitCode == allDone ? someFailed : exitCode;
    }
}

int main (int argc, char* argv[])
{
    // A closed pipe is then a failed write, which is reported, not a silent death.
    ::signal (SIGPIPE, SIG_IGN);

    // A shell asking while the user types: answered before anything else starts.
    if (argc == 3 && std::strcmp (argv[1], CompletionIds::command) == 0)
        return afterWritingOut (CompletionIds::print (juce::String::fromUTF8 (argv[2]), std::cout));

    const auto parsed = parseCommandLine (argc, argv, std::cout, std::cerr);

    if (! parsed.request.has_value())
        return afterWritingOut (parsed.exitCode);

    Interrupt::catchCtrlC();

    // The work reports back through the message loop, as in the window.
    const juce::ScopedJuceInitialiser_GUI framework;

    Console console;
    console.outIsTerminal = ::isatty (STDOUT_FILENO) != 0;
    console.inIsTerminal = ::isatty (STDIN_FILENO) != 0;
    console.errIsTerminal = ::isatty (STDERR_FILENO) != 0;
    return afterWritingOut (runProgram (*parsed.request, console));
}
