#include "cli/UnknownWords.h"
#include "cli/NearestWord.h"

namespace
{
    juce::StringArray commandNames (const CLI::App& app)
    {
        juce::StringArray names;

        for (const auto* command : app.get_subcommands ([] (const CLI::App*) { return true; }))
        {
            names.add (command->get_name());

            for (const auto& alias : command->get_aliases())
                names.add (alias);
        }

        return names;
    }

    juce::StringArray optionNames (const CLI::App& command)
    {
        juce::StringArray names;

        for (const auto* option : command.get_options())
        {
            for (const auto& name : option->get_lnames()) names.add ("--" + name);
            for (const auto& name : option->get_snames()) names.add ("-" + name);
        }

        return names;
    }
}

bool isOptionWord (const std::string& word)
{
    return word.size() > 1 && word[0] == '-' && ! std::isdigit ((unsigned char) word[1]);
}

const CLI::App* commandNamed (const CLI::App& app, const std::string& word)
{
    const auto named = app.get_subcommands ([&word] (const CLI::App* command) { return command->check_name (word); });
    return named.empty() ? nullptr : named.front();
}

std::optional<juce::String> unknownName (const CLI::App& app, const std::vector<std::string>& words)
{
    const juce::String first (words.front());
    const auto* command = &app;

    if (! isOptionWord (words.front()))
    {
        if (! commandNames (app).contains (first))
            return "Unknown command \"" + first + "\"." + didYouMean (first, commandNames (app))
                   + "\n`quenlor-plugins help` lists the commands.";

        command = app.get_subcommand (words.front());
    }

    for (const auto& word : words)
    {
        if (word == "--")
            break;

        const juce::String name = juce::String (word).upToFirstOccurrenceOf ("=", false, false);

        if (isOptionWord (word) && ! optionNames (*command).contains (name))
        {
            const auto where = command == &app ? juce::String ("quenlor-plugins") : "quenlor-plugins " + command->get_name();
            return "Unknown option \"" + name + "\" for " + where + "." + didYouMean (name, optionNames (*command))
                   + "\n`" + where.replace ("quenlor-plugins", "quenlor-plugins help") + "` lists its options.";
        }
    }

    return std::nullopt;
}
