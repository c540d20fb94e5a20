#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "cli/ProductChoice.h"
#include "cli/ProgramWording.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    struct Outcome
    {
        ParsedCommandLine parsed;
        std::string out, err;
    };

    Outcome parse (std::vector<const char*> arguments)
    {
        arguments.insert (arguments.begin(), "quenlor-plugins");
        std::ostringstream out, err;
        auto parsed = parseCommandLine ((int) arguments.size(), arguments.data(), out, err);
        return { std::move (parsed), out.str(), err.str() };
    }
}

TEST (cli, usageErrorsEndWithCodeTwoAndSayWhyOnTheErrorStream)
{
    const std::vector<std::vector<const char*>> cases {
        {},
        { "frobnicate" },
        { "list", "--channel", "alpha" },
        { "list", "--loud" },
        { "install" },
        { "update" },
        { "update", "--all", "glass-organ" },
        { "uninstall" },
        { "logout", "extra" },
        { "log", "--lines", "0" },
        { "log", "-n", "many" },
    };

    for (const auto& arguments : cases)
    {
        const auto outcome = parse (arguments);
        const auto shown = arguments.empty() ? std::string() : arguments.front() + std::string (" ...");
        EXPECT_FALSE (outcome.parsed.request.has_value()) << shown;
        EXPECT_EQ (outcome.parsed.exitCode, usageError) << shown;
        EXPECT_FALSE (outcome.err.empty()) << shown;
        EXPECT_TRUE (outcome.out.empty()) << shown;
    }
}

// A slip of the keyboard is named, with what was probably meant; a word
// that is nothing like any the program knows gets no guess.
TEST (cli, mistypedCommandsAndOptionsGetTheNearestOne)
{
    const std::pair<std::vector<const char*>, const char*> cases[] {
        { { "instal", "glass-organ" },          "Unknown command \"instal\". Did you mean \"install\"?" },
        { { "unistall", "glass-organ" },        "Unknown command \"unistall\". Did you mean \"uninstall\"?" },
        { { "lsit" },                           "Unknown command \"lsit\". Did you mean \"list\"?" },
        { { "Update", "--all" },                "Unknown command \"Update\". Did you mean \"update\"?" },
        { { "help", "updte" },                  "Unknown command \"updte\". Did you mean \"update\"?" },
        { { "help", "hepl" },                   "Unknown command \"hepl\". Did you mean \"help\"?" },
        { { "list", "--jsno" },                 "Unknown option \"--jsno\" for quenlor-plugins list. Did you mean \"--json\"?" },
        { { "install", "a", "--no-ap" },        "Unknown option \"--no-ap\" for quenlor-plugins install. Did you mean \"--no-app\"?" },
        { { "uninstall", "--yse", "a" },        "Unknown option \"--yse\" for quenlor-plugins uninstall. Did you mean \"--yes\"?" },
        { { "list", "--chanel=beta" },          "Unknown option \"--chanel\" for quenlor-plugins list. Did you mean \"--channel\"?" },
        { { "frobnicate" },                     "Unknown command \"frobnicate\".\n" },
        { { "-v" },                             "Unknown option \"-v\" for quenlor-plugins.\n" },
        { { "install" },                        "install needs product ids, or --all: `quenlor-plugins list` shows them." },
        { { "info" },                           "info needs product ids: `quenlor-plugins list` shows them." },
        { { "remove", "--yse", "a" },           "Unknown option \"--yse\" for quenlor-plugins uninstall. Did you mean \"--yes\"?" },
        { { "upgrad", "--all" },                "Unknown command \"upgrad\". Did you mean \"upgrade\"?" },
        { { "download", "--all" },              "download needs --to DIR: the folder to put the installers in." },
        { { "download", "--to", "x" },          "download needs product ids, or --all: `quenlor-plugins list` shows them." },
        { { "download", "a", "--all", "--to", "x" }, "download takes product ids or --all, not both." },
        { { "install", "--from", "x" },         "install needs product ids, or --all:" },
        { { "update", "--form", "x", "--all" }, "Unknown option \"--form\" for quenlor-plugins update. Did you mean \"--from\"?" },
    };

    for (const auto& [arguments, expected] : cases)
    {
        const auto outcome = parse (arguments);
        EXPECT_EQ (outcome.parsed.exitCode, usageError) << arguments.front();
        EXPECT_NE (outcome.err.find (expected), std::string::npos) << outcome.err;
    }
}

TEST (cli, theChannelComesFromTheOptionThenTheEnvironmentThenThePublicList)
{
    const auto fromOption = parse ({ "list", "--channel", "public" }).parsed.request;
    EXPECT_EQ (fromOption->channelOrigin, "--channel");

    setenv ("QUENLOR_CHANNEL", "Beta", 1);
    const auto fromEnvironment = parse ({ "list" }).parsed.request;
    const auto optionFirst = parse ({ "list", "--channel", "public" }).parsed.request;
    setenv ("QUENLOR_CHANNEL", "alpha", 1);
    const auto wrong = parse ({ "list" });
    unsetenv ("QUENLOR_CHANNEL");

    EXPECT_EQ (fromEnvironment->channel, "beta");
    EXPECT_EQ (fromEnvironment->channelOrigin, "QUENLOR_CHANNEL");
    EXPECT_EQ (optionFirst->channel, "public");
    EXPECT_EQ (wrong.parsed.exitCode, usageError);
    EXPECT_NE (wrong.err.find ("QUENLOR_CHANNEL is \"alpha\""), std::string::npos) << wrong.err;
    EXPECT_EQ (parse ({ "list" }).parsed.request->channel, "public") << "never the window's choice";
}

// A folder named relatively is the one below where the program runs.
TEST (cli, theFoldersOfInstallersAreTakenAsAbsolute)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto download = parse ({ "download", "--all", "--to", "installers" }).parsed.request;
    const auto install = parse ({ "install", "--from", "/media/usb/installers", "--all" }).parsed.request;

    ASSERT_TRUE (download.has_value() && install.has_value());
    EXPECT_EQ (download->command, Request::Command::download);
    EXPECT_EQ (download->toFolder, here.getChildFile ("installers"));
    EXPECT_EQ (install->fromFolder, juce::File ("/media/usb/installers"));
    EXPECT_TRUE (install->all);
    EXPECT_EQ (parse ({ "install", "a" }).parsed.request->fromFolder, juce::File());
}

TEST (cli, idsMatchInAnyCaseAndAnUnknownOneGetsTheNearest)
{
    juce::Array<Product> catalog;

    for (const auto* id : { "glass-organ", "tidal-delay", "lumen" })
    {
        Product product;
        product.id = id;
        catalog.add (product);
    }

    const auto chosen = productsWithIds (catalog, { "Tidal-Delay", "GLASS-ORGAN", "tidal-delay" });
    EXPECT_TRUE (chosen.problem.isEmpty());
    ASSERT_EQ (chosen.products.size(), 2);
    EXPECT_EQ (chosen.products[0].id, "tidal-delay");
    EXPECT_EQ (chosen.products[1].id, "glass-organ");

    EXPECT_EQ (productsWithIds (catalog, { "glas-organ", "lumen", "zzz" }).problem,
               "No product with the id \"glas-organ\". Did you mean \"glass-organ\"?\n"
               "No product with the id \"zzz\".\n"
               "`quenlor-plugins list` shows the ids.");
}

TEST (cli, versionAndHelpArePrintedWithoutRunningAnything)
{
    const auto version = parse ({ "--version" });
    EXPECT_EQ (version.out, "Quenlor Plugins 0.4.2\n");
    EXPECT_EQ (version.parsed.exitCode, allDone);
    EXPECT_FALSE (version.parsed.request.has_value());

    const std::pair<std::vector<const char*>, const char*> helps[] {
        { { "--help" }, "uninstall" },
        { { "list", "--help" }, "--json" },
        { { "install", "--help" }, "--no-app" },
        { { "update", "--help" }, "--all" },
        { { "uninstall", "--help" }, "--yes" },
        { { "login", "--help" }, "--no-browser" },
        { { "whoami", "--help" }, "e-mail" },
        { { "log", "--help" }, "--lines" },
        { { "download", "--help" }, "--to" },
        { { "install", "--help" }, "--from" },
        { { "outdated", "--help" }, "--json" },
        { { "uninstall", "--help" }, "--dry-run" },
        { { "info", "--help" }, "--json" },
        { { "verify", "--help" }, "man quenlor-plugins" },
        { { "help" }, "uninstall" },
        { { "help", "install" }, "--no-app" },
        { { "help", "help" }, "quenlor-plugins help [OPTIONS] [command]" },
    };

    for (const auto& [arguments, mentioned] : helps)
    {
        const auto help = parse (arguments);
        EXPECT_FALSE (help.parsed.request.has_value()) << arguments.front();
        EXPECT_EQ (help.parsed.exitCode, allDone) << arguments.front();
        EXPECT_NE (help.out.find (mentioned), std::string::npos) << help.out;

        // Written for people: examples and exit codes, none of the parser's notation,
        // and only what travels with the program (the manual page, not the README).
        EXPECT_NE (help.out.find ("Examples:\n  quenlor-plugins "), std::string::npos) << help.out;
        EXPECT_EQ (help.out.find ("README"), std::string::npos) << help.out;
        EXPECT_NE (help.out.find ("130  interrupted"), std::string::npos) << help.out;

        for (const auto* notation : { "TEXT", "INT", "REQUIRED", "SUBCOMMAND" })
            EXPECT_EQ (help.out.find (notation), std::string::npos) << notation << " in " << help.out;
    }
}

TEST (cli, requestsCarryTheirCommandIdsAndOptions)
{
    using Command = Request::Command;

    const auto list = parse ({ "list", "--json", "--channel", "beta" }).parsed.request;
    ASSERT_TRUE (list.has_value());
    EXPECT_EQ (list->command, Command::list);
    EXPECT_TRUE (list->json);
    EXPECT_EQ (list->channel, "beta");

    const auto install = parse ({ "install", "glass-organ", "--no-app", "tidal-delay", "glass-organ" }).parsed.request;
    ASSERT_TRUE (install.has_value());
    EXPECT_EQ (install->command, Command::install);
    EXPECT_EQ (install->ids, juce::StringArray ({ "glass-organ", "tidal-delay" }));
    EXPECT_TRUE (install->noApp);
    EXPECT_EQ (install->channel, "public");

    const auto update = parse ({ "update", "--all" }).parsed.request;
    ASSERT_TRUE (update.has_value());
    EXPECT_EQ (update->command, Command::update);
    EXPECT_TRUE (update->all);
    EXPECT_TRUE (update->ids.isEmpty());

    const auto uninstall = parse ({ "uninstall", "-y", "tidal-delay" }).parsed.request;
    ASSERT_TRUE (uninstall.has_value());
    EXPECT_EQ (uninstall->command, Command::uninstall);
    EXPECT_TRUE (uninstall->yes);

    const auto login = parse ({ "login", "--no-browser" }).parsed.request;
    ASSERT_TRUE (login.has_value());
    EXPECT_EQ (login->command, Command::login);
    EXPECT_TRUE (login->noBrowser);

    const auto log = parse ({ "log", "-n", "5" }).parsed.request;
    ASSERT_TRUE (log.has_value());
    EXPECT_EQ (log->command, Command::log);
    EXPECT_EQ (log->lines, 5);
    EXPECT_EQ (parse ({ "log" }).parsed.request->lines, 20);
}

// The words and habits that admins bring from other package tools: another
// name for a command, -y anywhere, options before the command.
TEST (cli, theWordsOfOtherToolsAreTakenAsTheirCommands)
{
    using Command = Request::Command;

    struct Case
    {
        std::vector<const char*> arguments;
        Command command;
        juce::StringArray ids;
        bool all, yes, json;
        const char* channel;
    };

    const Case cases[] {
        { { "ls" },                                   Command::list,      {},                             false, false, false, "public" },
        { { "list", "Glass-Organ", "tidal-delay" },   Command::list,      { "Glass-Organ", "tidal-delay" }, false, false, false, "public" },
        { { "info", "glass-organ", "--json" },        Command::info,      { "glass-organ" },              false, false, true,  "public" },
        { { "upgrade", "--all" },                     Command::update,    {},                             true,  false, false, "public" },
        { { "remove", "-y", "a" },                    Command::uninstall, { "a" },                        false, true,  false, "public" },
        { { "--json", "-y", "remove", "a" },          Command::uninstall, { "a" },                        false, true,  true,  "public" },
        { { "--channel", "beta", "ls" },              Command::list,      {},                             false, false, false, "beta" },
        { { "-v", "--channel=public", "install", "a" }, Command::install, { "a" },                        false, false, false, "public" },
        { { "install", "--all" },                     Command::install,   {},                             true,  false, false, "public" },
        { { "install", "-y", "a" },                   Command::install,   { "a" },                        false, true,  false, "public" },
        { { "--yes", "update", "--all" },             Command::update,    {},                             true,  true,  false, "public" },
        { { "download", "-y", "--all", "--to", "x" }, Command::download,  {},                             true,  true,  false, "public" },
        { { "repair", "--yes", "a" },                 Command::repair,    { "a" },                        false, true,  false, "public" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = parse (c.arguments);
        const auto shown = juce::StringArray (c.arguments.data(), (int) c.arguments.size()).joinIntoString (" ");
        ASSERT_TRUE (outcome.parsed.request.has_value()) << shown << ": " << outcome.err;
        const auto& request = *outcome.parsed.request;
        EXPECT_EQ (request.command, c.command) << shown;
        EXPECT_EQ (request.ids, c.ids) << shown;
        EXPECT_EQ (request.all, c.all) << shown;
        EXPECT_EQ (request.yes, c.yes) << shown;
        EXPECT_EQ (request.json, c.json) << shown;
        EXPECT_EQ (request.channel, c.channel) << shown;
    }
}

// A script that asked for JSON gets a document even when its command line is wrong.
TEST (cli, aUsageErrorWithJsonIsAlsoADocument)
{
    const std::pair<std::vector<const char*>, const char*> cases[] {
        { { "install", "--json", "--no-ap", "a" }, "install" },
        { { "--json", "upgrade" },                 "update" },
        { { "list", "--json", "--channel", "alpha" }, nullptr },
        { { "frobnicate", "--json" },              nullptr },
    };

    for (const auto& [arguments, command] : cases)
    {
        const auto outcome = parse (arguments);
        EXPECT_EQ (outcome.parsed.exitCode, usageError) << arguments.front();
        EXPECT_FALSE (outcome.err.empty());

        const auto document = juce::JSON::parse (juce::String (outcome.out));
        EXPECT_EQ (document["error"]["code"].toString(), "usage") << outcome.out;
        EXPECT_TRUE (document["error"]["message"].toString().isNotEmpty()) << outcome.out;
        EXPECT_EQ (document["products"].size(), 0) << outcome.out;
        EXPECT_EQ (document["command"].toString(), juce::String (command == nullptr ? "" : command)) << outcome.out;
    }

    EXPECT_TRUE (parse ({ "install", "--no-ap", "a" }).out.empty()) << "no document unless asked for";
}

TEST (cli, theBusyMessageNamesTheOptionThatWaits)
{
    EXPECT_EQ (inProgramWords ("Glass Organ is already being installed. Try again when it has finished."),
               "Glass Organ is already being installed. Try again when it has finished, or add --wait to wait for it.");
    EXPECT_EQ (inProgramWords ("Installed version 2.1.0."), "Installed version 2.1.0.");
}
