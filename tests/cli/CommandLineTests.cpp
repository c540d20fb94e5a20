#include "cli/CommandLine.h"
#include "cli/ExitCode.h"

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
        { "list", "--verbose" },
        { "install" },
        { "update" },
        { "update", "--all", "glass-organ" },
        { "uninstall" },
        { "logout", "extra" },
        { "list", "install" },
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
    };

    for (const auto& [arguments, mentioned] : helps)
    {
        const auto help = parse (arguments);
        EXPECT_FALSE (help.parsed.request.has_value()) << arguments.front();
        EXPECT_EQ (help.parsed.exitCode, allDone) << arguments.front();
        EXPECT_NE (help.out.find (mentioned), std::string::npos) << help.out;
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
    EXPECT_TRUE (install->channel.isEmpty());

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
