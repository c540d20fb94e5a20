#include "cli/CommandLine.h"
#include "cli/EarlyFailure.h"
#include "cli/ExitCode.h"
#include "cli/JsonCodes.h"
#include "cli/HelpTexts.h"
#include "cli/UnknownWords.h"
#include "common/ApplicationInfo.h"

#include <CLI/CLI.hpp>

namespace
{
    struct Arguments
    {
        std::vector<std::string> ids;
        std::string channel;
        std::string fromFolder;
        std::string toFolder;
        std::string helpTopic;   // only for the help command's usage line: "help X" never reaches the parser
        Request request;
    };

    // Validators with their own descriptions blanked, so that help shows
    // the option's words rather than the parser's notation.
    template <typename ValidatorType>
    CLI::Validator quiet (ValidatorType validator)
    {
        validator.description ("");
        return validator;
    }

    void addChannelOption (CLI::App& command, Arguments& arguments)
    {
        command.add_option ("--channel", arguments.channel,
                            "The product list to use: public, or beta (needs a login). Without it, "
                            "QUENLOR_CHANNEL, or else the public list")
            ->type_name ("public|beta")
            ->check (quiet (CLI::IsMember ({ "public", "beta" })));
    }

    void addFromOption (CLI::App& command, Arguments& arguments)
    {
        command.add_option ("--from", arguments.fromFolder,
                            "Takes the products from a folder made by `quenlor-plugins download`, checked as the "
                            "online list is; nothing is downloaded")
            ->type_name ("DIR");
    }

    void addIds (CLI::App& command, Arguments& arguments)
    {
        command.add_option ("ids", arguments.ids, "Product ids, as `quenlor-plugins list` shows them")->type_name ("");
    }

    // The manual page travels with the program; the README does not.
    void addJsonFlag (CLI::App& command, Request& request, const std::string& what)
    {
        command.add_flag ("--json", request.json, what + " (see `man quenlor-plugins`)");
    }

    // Scripts written for other tools say yes to everything out of habit:
    // taken everywhere, although only uninstall asks.
    void addYesFlag (CLI::App& command, Request& request)
    {
        const auto asks = command.get_name() == "uninstall";
        command.add_flag ("--yes,-y", request.yes,
                          asks ? "Does not ask first (needed when there is no terminal)"
                               : "Accepted as other tools take it: this command never asks");
    }

    void addRunOptions (CLI::App& command, Request& request)
    {
        command.add_flag ("--quiet,-q", request.quiet, "Shows no progress: only the outcomes and the errors");
        command.add_flag ("--wait", request.wait,
                          "Waits (up to 10 minutes) for another program's install of a product to finish, instead of "
                          "failing, then reads again what is installed");
        command.add_flag ("--dry-run", request.dryRun, "Says what it would do for each product, and does nothing");
        addJsonFlag (command, request, "Prints each product's outcome as one JSON document at the end");
        addYesFlag (command, request);
    }

    CLI::App* addCommand (CLI::App& app, const char* name, const char* summary,
                          std::map<CLI::App*, Request::Command>& commands, Request::Command command)
    {
        auto* added = app.add_subcommand (name, summary);
        added->footer (HelpTexts::footerFor (name));
        added->group ("Commands");
        commands[added] = command;
        return added;
    }

    void addCommands (CLI::App& app, Arguments& arguments, std::map<CLI::App*, Request::Command>& commands)
    {
        using Command = Request::Command;
        auto& request = arguments.request;

        auto* list = addCommand (app, "list", "Shows the products of the catalog and where each stands", commands, Command::list);
        list->alias ("ls");
        list->add_option ("ids", arguments.ids, "Only the products with these ids")->type_name ("");
        addChannelOption (*list, arguments);
        addJsonFlag (*list, request, "Prints one JSON document and nothing else");

        auto* outdated = addCommand (app, "outdated", "Shows the installed products that `update --all` would update; "
                                     "exits 1 when there are any",
                                     commands, Command::outdated);
        addChannelOption (*outdated, arguments);
        addJsonFlag (*outdated, request, "Prints one JSON document, as `list --json` does, and nothing else");

        auto* info = addCommand (app, "info", "Shows products' records: versions, formats, state, size and release notes",
                                 commands, Command::info);
        addIds (*info, arguments);
        addChannelOption (*info, arguments);
        addJsonFlag (*info, request, "Prints one JSON document, as `list --json` does, with each product's size and notes");

        auto* install = addCommand (app, "install", "Installs products, one after another", commands, Command::install);
        addIds (*install, arguments);
        install->add_flag ("--no-app", request.noApp, "Installs only the AU and VST3, without the standalone app; without it, an "
                          "install adds the app to a product installed so");
        addFromOption (*install, arguments);
        install->add_flag ("--all", request.all, "Installs every product of the list (with --from, every product the folder holds)");
        addRunOptions (*install, request);
        addChannelOption (*install, arguments);

        auto* update = addCommand (app, "update", "Updates installed products, one after another", commands, Command::update);
        update->alias ("upgrade");
        addIds (*update, arguments);
        update->add_flag ("--all", request.all, "Updates every installed product that has an update");
        addFromOption (*update, arguments);
        addRunOptions (*update, request);
        addChannelOption (*update, arguments);

        auto* uninstall = addCommand (app, "uninstall", "Moves products' AU, VST3 and standalone app to the Trash",
                                      commands, Command::uninstall);
        uninstall->alias ("remove");
        addIds (*uninstall, arguments);
        addRunOptions (*uninstall, request);
        addChannelOption (*uninstall, arguments);

        auto* download = addCommand (app, "download", "Puts products' installers into a folder, for machines without the internet",
                                     commands, Command::download);
        addIds (*download, arguments);
        download->add_flag ("--all", request.all, "Downloads every product of the catalog");
        download->add_option ("--to", arguments.toFolder,
                              "The folder to put the product list and the packages in (made when missing; "
                              "what it holds already is kept)")
            ->type_name ("DIR");
        download->add_flag ("--quiet,-q", request.quiet, "Shows no progress: only the outcomes and the errors");
        addJsonFlag (*download, request, "Prints each product's outcome as one JSON document at the end");
        addYesFlag (*download, request);
        addChannelOption (*download, arguments);

        auto* verify = addCommand (app, "verify", "Checks installed products' files against what their installs placed",
                                   commands, Command::verify);
        addIds (*verify, arguments);
        verify->add_flag ("--quiet,-q", request.quiet, "Shows no progress: only the outcomes and the errors");
        addJsonFlag (*verify, request, "Prints each product's outcome, with its damaged files, as one JSON document at the end");

        auto* repair = addCommand (app, "repair", "Reinstalls the installed version of damaged products", commands, Command::repair);
        addIds (*repair, arguments);
        repair->add_flag ("--quiet,-q", request.quiet, "Shows no progress: only the outcomes and the errors");
        repair->add_flag ("--wait", request.wait,
                          "Waits (up to 10 minutes) for another program's install of a product to finish, instead of failing");
        addJsonFlag (*repair, request, "Prints each product's outcome as one JSON document at the end");
        addYesFlag (*repair, request);

        auto* login = addCommand (app, "login", "Logs in to your Quenlor store account in the web browser", commands, Command::login);
        login->add_flag ("--no-browser", request.noBrowser, "Prints the login address without opening the browser");

        addCommand (app, "logout", "Logs out of your store account", commands, Command::logout);
        addCommand (app, "whoami", "Prints the e-mail address of the account you're logged in to", commands, Command::whoami);

        auto* log = addCommand (app, "log", "Prints the end of the support log that the window and this program keep",
                                commands, Command::log);
        log->add_option ("--lines,-n", request.lines, "How many of the newest entries to print (20 unless given)")
            ->type_name ("N")
            ->check (quiet (CLI::Range (1, 100000)));

        for (auto* command : app.get_subcommands ([] (CLI::App*) { return true; }))
            command->add_flag ("--verbose,-v", request.verbose,
                               "After a failure, names the server the program asked and the HTTP status of its answer");

        // Listed with the commands; "help X" is read as "X --help" before parsing.
        auto* help = app.add_subcommand ("help", "Prints a command's help, with examples and the exit codes");
        help->footer (HelpTexts::footerFor ("help"));
        help->group ("Commands");
        help->add_option ("command", arguments.helpTopic, "The command whose help to print; without one, the program's")
            ->type_name ("");
    }

    /** The check the parser can't express: a command that acts on products
        needs their ids (update takes --all instead, verify checks them all). */
    std::optional<juce::String> missingIds (const CLI::App& command, const Arguments& arguments)
    {
        // verify without ids checks every installed product; list without ids lists them all.
        const auto name = juce::String (command.get_name());
        const auto takesIds = command.get_option_no_throw ("ids") != nullptr && name != "verify" && name != "list";

        if (! takesIds || ! arguments.ids.empty() || arguments.request.all)
            return std::nullopt;

        const auto takesAll = name == "update" || name == "download" || name == "install";
        return name + " needs product ids" + (takesAll ? ", or --all" : "") + ": `quenlor-plugins list` shows them.";
    }

    /** What the folder options ask that the parser can't check. */
    std::optional<juce::String> folderProblem (const CLI::App& command, const Arguments& arguments)
    {
        const auto name = juce::String (command.get_name());

        if (name == "download" && arguments.toFolder.empty())
            return juce::String ("download needs --to DIR: the folder to put the installers in.");

        return std::nullopt;
    }

    juce::File absoluteFolder (const std::string& path)
    {
        return path.empty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
    }

    bool takesValue (const CLI::App& app, const std::string& word)
    {
        for (const auto* command : app.get_subcommands ([] (const CLI::App*) { return true; }))
            for (const auto* option : command->get_options())
                if (option->check_name (word) && option->get_expected_min() > 0)
                    return true;

        return false;
    }

    /** "quenlor-plugins --json -y remove ID" read as "remove --json -y ID":
        the options typed before the command belong to it. Words the program
        doesn't know are left where they are, for the usage error to name. */
    std::vector<std::string> withCommandFirst (const CLI::App& app, std::vector<std::string> words)
    {
        for (size_t i = 0; i < words.size(); ++i)
        {
            const auto& word = words[i];

            if (word == "--" || word == "--help" || word == "-h" || word == "--version")
                break;

            if (isOptionWord (word))
            {
                if (word.find ('=') == std::string::npos && takesValue (app, word))
                    ++i;

                continue;
            }

            if (i > 0 && commandNamed (app, word) != nullptr)
                std::rotate (words.begin(), words.begin() + (std::ptrdiff_t) i, words.begin() + (std::ptrdiff_t) i + 1);

            break;
        }

        return words;
    }

    /** A usage error on the error stream, and with --json also as the
        document a script's JSON reader expects. */
    struct UsageProblem
    {
        std::ostream& out;
        bool json = false;
        std::optional<Request::Command> command;

        ParsedCommandLine operator() (const juce::String& message, std::ostream& err) const
        {
            err << "quenlor-plugins: " << message << std::endl;

            if (json)
                out << earlyFailureJson (command, {}, JsonCodes::usage, message) << std::flush;

            return { std::nullopt, usageError };
        }
    };
}

ParsedCommandLine parseCommandLine (int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app { "Keeps your Quenlor plug-ins installed and up to date.", "quenlor-plugins" };
    app.set_version_flag ("--version", (ApplicationInfo::name + " " + ApplicationInfo::version).toStdString(),
                          "Prints the program's version");
    app.set_help_flag ("-h,--help", "Prints this help");
    app.get_formatter()->label ("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label ("Subcommands", "Commands");
    app.get_formatter()->label ("Positionals", "Arguments");
    app.require_subcommand (1);
    app.footer (HelpTexts::footerFor ({}));
    app.get_formatter()->label ("REQUIRED", "");

    Arguments arguments;
    std::map<CLI::App*, Request::Command> commands;
    addCommands (app, arguments, commands);

    std::vector<std::string> words (argv + 1, argv + argc);

    // A bare run is most likely someone finding out how the program is used:
    // the commands, and where the rest is.
    if (words.empty())
    {
        app.footer ("\n`quenlor-plugins help COMMAND` shows a command's options, with examples and the exit codes.");
        err << app.help();
        return { std::nullopt, usageError };
    }

    // "help install" is "install --help"; "help" alone, "--help"; "help help", "help --help".
    if (words.front() == "help")
    {
        words.erase (words.begin());
        words.push_back ("--help");
    }

    words = withCommandFirst (app, words);

    UsageProblem usageProblem { out, false, std::nullopt };
    usageProblem.json = std::find (words.begin(), words.end(), "--json") != words.end();

    for (const auto& [named, command] : commands)
        if (named == commandNamed (app, words.front()))
            usageProblem.command = command;

    if (const auto problem = unknownName (app, words))
        return usageProblem (*problem, err);

    const auto helpCommand = "quenlor-plugins help" + (isOptionWord (words.front()) ? std::string() : " " + words.front());

    try
    {
        std::reverse (words.begin(), words.end());
        app.parse (words);
    }
    catch (const CLI::ParseError& error)
    {
        if (error.get_exit_code() == 0)
        {
            app.exit (error, out, err);
            return { std::nullopt, allDone };
        }

        return usageProblem (juce::String (error.what()) + "\n`" + helpCommand + "` shows how it is used.", err);
    }

    auto* command = app.get_subcommands().front();

    if (const auto problem = folderProblem (*command, arguments))
        return usageProblem (*problem, err);

    if (const auto problem = missingIds (*command, arguments))
        return usageProblem (*problem, err);

    if (arguments.request.all && ! arguments.ids.empty())
        return usageProblem (command->get_name() + " takes product ids or --all, not both.", err);

    auto request = arguments.request;
    request.command = commands.at (command);
    request.fromFolder = absoluteFolder (arguments.fromFolder);
    request.toFolder = absoluteFolder (arguments.toFolder);

    if (! arguments.channel.empty())
    {
        request.channel = arguments.channel;
        request.channelOrigin = "--channel";
    }
    else if (const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUENLOR_CHANNEL", {}); fromEnvironment.isNotEmpty())
    {
        // Shells and CI settings are often written in capitals: "BETA" means beta.
        const auto channel = fromEnvironment.trim().toLowerCase();

        if (channel != "public" && channel != "beta")
            return usageProblem ("QUENLOR_CHANNEL is \"" + fromEnvironment + "\": it can be public or beta.", err);

        request.channel = channel;
        request.channelOrigin = "QUENLOR_CHANNEL";
    }

    for (const auto& id : arguments.ids)
        request.ids.addIfNotAlreadyThere (juce::String::fromUTF8 (id.c_str()));

    return { request, allDone };
}
