#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "common/ApplicationInfo.h"

#include <CLI/CLI.hpp>

namespace
{
    struct Arguments
    {
        std::vector<std::string> ids;
        std::string channel;
        Request request;
    };

    void addChannelOption (CLI::App& command, Arguments& arguments)
    {
        command.add_option ("--channel", arguments.channel,
                            "The product list to use: public, or beta (needs a login). "
                            "Without it, the one chosen last in the window")
            ->check (CLI::IsMember ({ "public", "beta" }));
    }

    CLI::Option* addIds (CLI::App& command, Arguments& arguments)
    {
        return command.add_option ("ids", arguments.ids, "Product ids, as `list` shows them");
    }

    void addCommands (CLI::App& app, Arguments& arguments, std::map<CLI::App*, Request::Command>& commands)
    {
        using Command = Request::Command;
        auto& request = arguments.request;

        auto* list = app.add_subcommand ("list", "Shows the products of the catalog and where each stands");
        addChannelOption (*list, arguments);
        list->add_flag ("--json", request.json, "Prints one JSON document (see the README) and nothing else");
        commands[list] = Command::list;

        auto* install = app.add_subcommand ("install", "Installs products, one after another");
        addIds (*install, arguments)->required();
        install->add_flag ("--no-app", request.noApp, "Installs only the AU and VST3, without the standalone app");
        addChannelOption (*install, arguments);
        commands[install] = Command::install;

        auto* update = app.add_subcommand ("update", "Updates installed products, one after another");
        auto* updateIds = addIds (*update, arguments);
        update->add_flag ("--all", request.all, "Updates every installed product that has an update")->excludes (updateIds);
        addChannelOption (*update, arguments);
        commands[update] = Command::update;

        auto* uninstall = app.add_subcommand ("uninstall", "Moves products' AU, VST3 and standalone app to the Trash");
        addIds (*uninstall, arguments)->required();
        uninstall->add_flag ("--yes,-y", request.yes, "Does not ask first (needed when there is no terminal)");
        addChannelOption (*uninstall, arguments);
        commands[uninstall] = Command::uninstall;

        auto* login = app.add_subcommand ("login", "Logs in to your Quenlor store account in the web browser");
        login->add_flag ("--no-browser", request.noBrowser, "Prints the login address without opening the browser");
        commands[login] = Command::login;

        commands[app.add_subcommand ("logout", "Logs out of your store account")] = Command::logout;
        commands[app.add_subcommand ("whoami", "Prints the e-mail address of the account you're logged in to")] = Command::whoami;

        auto* log = app.add_subcommand ("log", "Prints the end of the support log that the window and this program keep");
        log->add_option ("--lines,-n", request.lines, "How many of the newest entries to print")
            ->check (CLI::Range (1, 100000))
            ->capture_default_str();
        commands[log] = Command::log;
    }
}

ParsedCommandLine parseCommandLine (int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app { "Keeps your Quenlor plug-ins installed and up to date.", "quenlor-plugins" };
    app.set_version_flag ("--version", (ApplicationInfo::name + " " + ApplicationInfo::version).toStdString());
    app.require_subcommand (1);

    Arguments arguments;
    std::map<CLI::App*, Request::Command> commands;
    addCommands (app, arguments, commands);

    try
    {
        app.parse (argc, argv);

        if (auto* update = app.get_subcommand ("update"); update->parsed() && arguments.ids.empty() && ! arguments.request.all)
            throw CLI::ValidationError ("update", "needs product ids, or --all");
    }
    catch (const CLI::ParseError& error)
    {
        const auto code = app.exit (error, out, err);
        return { std::nullopt, code == 0 ? allDone : usageError };
    }

    auto request = arguments.request;
    request.command = commands.at (app.get_subcommands().front());
    request.channel = arguments.channel;

    for (const auto& id : arguments.ids)
        request.ids.addIfNotAlreadyThere (juce::String::fromUTF8 (id.c_str()));

    return { request, allDone };
}
