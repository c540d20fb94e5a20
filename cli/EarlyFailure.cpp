#include "cli/EarlyFailure.h"
#include "cli/CommandNames.h"
#include "cli/JsonText.h"

namespace
{
    using Command = Request::Command;

    bool listsProducts (std::optional<Command> command)
    {
        return command == Command::list || command == Command::outdated || command == Command::info;
    }

    bool tellsOutcomes (std::optional<Command> command)
    {
        return command.has_value() && ! listsProducts (command) && *command != Command::login && *command != Command::logout
               && *command != Command::whoami && *command != Command::log;
    }
}

juce::String earlyFailureJson (std::optional<Request::Command> command, const juce::String& channel,
                               const juce::String& code, const juce::String& message)
{
    juce::String document ("{\n  \"schemaVersion\": 1,\n");

    if (listsProducts (command) && channel.isNotEmpty())
        document << "  \"channel\": " << jsonQuoted (channel) << ",\n";
    else if (tellsOutcomes (command))
        document << "  \"command\": " << jsonQuoted (commandName (*command)) << ",\n";

    return document + "  \"products\": [],\n  \"error\": { \"code\": " + jsonQuoted (code)
           + ", \"message\": " + jsonQuoted (message.trimEnd()) + " }\n}\n";
}

int failedBeforeAnyProduct (const Request& request, Console& console, const juce::String& channel,
                            const juce::String& code, const juce::String& message, int exitCode)
{
    console.err << message << std::endl;

    if (request.json)
    {
        console.out << earlyFailureJson (request.command, channel, code, message);
        console.out.flush();
    }

    return exitCode;
}
