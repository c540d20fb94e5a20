#include "cli/EarlyFailure.h"
#include "cli/JsonCodes.h"
#include "cli/JsonText.h"
#include "cli/Outcomes.h"
#include "cli/ProgramWording.h"
#include "cli/ProductJson.h"
#include "cli/ProductRecord.h"
#include "cli/ProductTable.h"
#include "cli/ProgressLine.h"
#include "cli/ProgressReport.h"
#include "install/Locations.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    Product product (const juce::String& id, const juce::String& name, const juce::String& version,
                     const juce::String& installed = {}, juce::StringArray formats = {})
    {
        Product p;
        p.id = id;
        p.name = name;
        p.bundleName = name;
        p.version = version;
        p.installedVersion = installed;
        p.installedFormats = std::move (formats);
        return p;
    }

    // Only the escapes JSON knows: a strict reader refuses any other.
    bool hasOnlyJsonEscapes (const juce::String& json)
    {
        for (int i = 0; i < json.length(); ++i)
            if (json[i] == '\\' && ! juce::String ("\"\\/bfnrtu").containsChar (json[++i]))
                return false;

        return true;
    }
}

TEST (cli, jsonStringsUseOnlyStandardEscapes)
{
    const std::pair<juce::String, juce::String> cases[] {
        { "Glass Organ", "\"Glass Organ\"" },
        { "say \"hi\"\\", "\"say \\\"hi\\\"\\\\\"" },
        { "a\tb\nc\rd", "\"a\\tb\\nc\\rd\"" },
        { juce::String::charToString (7) + juce::String::charToString (0x1f), "\"\\u0007\\u001f\"" },
        { juce::String::fromUTF8 ("Gl\xc3\xb6""ckchen \xf0\x9f\x8e\xb9"), juce::String::fromUTF8 ("\"Gl\xc3\xb6""ckchen \xf0\x9f\x8e\xb9\"") },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (jsonQuoted (text), expected);
}

TEST (cli, theListDocumentHasEveryProductWithItsState)
{
    SandboxHome sandbox;
    makeBundle (Locations::vst3 (product ("", "Tidal Delay", "")), "1.4.0");

    const juce::Array<Product> products {
        product ("glass-organ", juce::String::fromUTF8 ("Glass \"Organ\" \xf0\x9f\x8e\xb9") + juce::String::charToString (7), "2.1.0"),
        product ("tidal-delay", "Tidal Delay", "1.4.2", "1.4.0", { "VST3" }),
    };

    const auto json = productListJson ("beta", products);
    EXPECT_TRUE (hasOnlyJsonEscapes (json)) << json;

    const auto document = juce::JSON::parse (json);
    EXPECT_EQ (document["channel"].toString(), "beta");
    EXPECT_EQ ((int) document["schemaVersion"], 1);
    const auto* entries = document["products"].getArray();
    ASSERT_NE (entries, nullptr);
    ASSERT_EQ (entries->size(), 2);

    const auto& first = entries->getReference (0);
    EXPECT_EQ (first["id"].toString(), "glass-organ");
    EXPECT_EQ (first["name"].toString(), products[0].name);
    EXPECT_EQ (first["version"].toString(), "2.1.0");
    EXPECT_TRUE (first["installedVersion"].isVoid());
    EXPECT_TRUE (first["formats"].isArray());
    EXPECT_EQ (first["formats"].size(), 0);
    EXPECT_EQ (first["state"].toString(), "not installed");
    EXPECT_EQ (first["stateCode"].toString(), "not-installed");
    EXPECT_EQ (first.getDynamicObject()->getProperties().size(), 7);

    const auto& second = entries->getReference (1);
    EXPECT_EQ (second["installedVersion"].toString(), "1.4.0");
    EXPECT_EQ (second["formats"][0].toString(), "VST3");
    EXPECT_EQ (second["state"].toString(), "update available");
    EXPECT_EQ (second["stateCode"].toString(), "update-available");

    EXPECT_TRUE (juce::JSON::parse (productListJson ("public", {}))["products"].isArray());
}

namespace
{
    /** What a strict reader of the published schema says of a document: empty when it takes it. */
    juce::String schemaComplaint (const char* schema, const juce::String& json)
    {
        const juce::TemporaryFile document (".json");

        if (! document.getFile().replaceWithText (json))
            return "couldn't write the document";

        juce::ChildProcess check;

        if (! check.start (juce::StringArray { "python3", "-c",
                                               "import json, sys, jsonschema\n"
                                               "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))",
                                               schema, document.getFile().getFullPathName() }))
            return "couldn't start python3";

        const auto complaint = check.readAllProcessOutput();
        return check.getExitCode() == 0 ? juce::String() : complaint + json;
    }
}

// Every state, from the catalog and from the records, with its code, as a
// strict reader of the published schema takes it.
TEST (cli, theListDocumentMatchesItsSchemaInEveryState)
{
    auto underEarlierName = product ("ember-drive", "Ember Drive", "3.0.1", "3.0.1", { "AU" });
    underEarlierName.installedUnderEarlierName = true;

    const std::pair<juce::String, std::pair<const char*, const char*>> expected[] {
        { productListJson ("public", { product ("a", "A", "2.0") }),                  { "not installed", "not-installed" } },
        { productListJson ("public", { product ("a", "A", "2.0", "2.0", { "VST3" }) }), { "up to date", "up-to-date" } },
        { productListJson ("public", { product ("a", "A", "2.0", "1.0", { "VST3" }) }), { "update available", "update-available" } },
        { productListJson ("public", { underEarlierName }),                            { "installed under an earlier name",
                                                                                         "installed-under-earlier-name" } },
        { productListJson ("beta", { product ("a", "A", "1.0", "1.0", { "App" }) }, ListedFrom::records),
                                                                                       { "installed", "installed" } },
    };

    for (const auto& [json, state] : expected)
    {
        const auto entry = juce::JSON::parse (json)["products"][0];
        EXPECT_EQ (entry["state"].toString(), state.first);
        EXPECT_EQ (entry["stateCode"].toString(), state.second);
        EXPECT_EQ (schemaComplaint (QUENLOR_LIST_SCHEMA, json), "");
    }
}

// info's record: the list's fields and the download's size and notes, as
// lines for people and in the list's document.
TEST (cli, aProductRecordHasWhatTheListLeavesOut)
{
    auto organ = product ("glass-organ", "Glass Organ", "2.1.0", "2.0.0", { "AU", "VST3" });
    organ.size = 3 * 1024 * 1024;
    organ.notes = "Warmer drawbars.\nFixes a click.";

    EXPECT_EQ (productRecords ({ organ, product ("tidal-delay", "Tidal Delay", "1.4.2") }),
               "Glass Organ (glass-organ)\n"
               "  Version:   2.1.0, a 3.0 MB download\n"
               "  Installed: 2.0.0 (AU, VST3)\n"
               "  State:     update available\n"
               "  Notes:     Warmer drawbars.\n"
               "             Fixes a click.\n"
               "\n"
               "Tidal Delay (tidal-delay)\n"
               "  Version:   1.4.2\n"
               "  Installed: no\n"
               "  State:     not installed\n");

    const auto json = productListJson ("public", { organ }, ListedFrom::catalog, true);
    const auto entry = juce::JSON::parse (json)["products"][0];
    EXPECT_EQ ((int) entry["size"], 3 * 1024 * 1024);
    EXPECT_EQ (entry["notes"].toString(), organ.notes);
    EXPECT_EQ (schemaComplaint (QUENLOR_LIST_SCHEMA, json), "");
}

// A command that fails before any product still prints one document of its
// own shape, which the published schemas take.
TEST (cli, theEarlyFailureDocumentsMatchTheirSchemas)
{
    using Command = Request::Command;

    const std::tuple<std::optional<Command>, const char*, const char*> cases[] {
        { Command::outdated, "public", QUENLOR_LIST_SCHEMA },
        { Command::info,     "",       QUENLOR_LIST_SCHEMA },
        { Command::install,  "beta",   QUENLOR_OUTCOMES_SCHEMA },
        { Command::verify,   "",       QUENLOR_OUTCOMES_SCHEMA },
        { std::nullopt,      "",       QUENLOR_OUTCOMES_SCHEMA },
        { std::nullopt,      "",       QUENLOR_LIST_SCHEMA },
    };

    for (const auto& [command, channel, schema] : cases)
    {
        const auto json = earlyFailureJson (command, channel, JsonCodes::catalogFailed, "Couldn't reach the \"Quenlor\" server.\n");
        const auto document = juce::JSON::parse (json);
        EXPECT_EQ (document["error"]["code"].toString(), "catalog-failed") << json;
        EXPECT_EQ (document["error"]["message"].toString(), "Couldn't reach the \"Quenlor\" server.") << json;
        EXPECT_EQ (schemaComplaint (schema, json), "");
    }
}

// The damage a check finds is its result: on standard output, for a report
// written to a file; a failure stays on the error stream.
TEST (cli, aDamagedProductIsAResultAndAFailureIsAnError)
{
    std::ostringstream out, err;
    std::istringstream in;
    Console console { out, err, in };
    Request request;
    request.command = Request::Command::verify;
    Outcomes outcomes (request, console);

    CopyCheckResult damage;
    damage.known = true;
    damage.missing = { "Glass Organ.vst3/Contents/Info.plist" };
    outcomes.add (product ("glass-organ", "Glass Organ", "2.1.0"), JsonCodes::damaged, false, "Damaged: 1 missing.", {}, &damage);
    outcomes.add (product ("tidal-delay", "tidal-delay", ""), JsonCodes::notInstalled, false, "Not installed.");

    EXPECT_EQ (out.str(), "Glass Organ: Damaged: 1 missing.\n  missing:  Glass Organ.vst3/Contents/Info.plist\n");
    EXPECT_EQ (err.str(), "tidal-delay: Not installed.\n");
}

TEST (cli, theListTableLinesUpItsColumns)
{
    const auto table = productTable ({
        product ("glass-organ", juce::String::fromUTF8 ("Gl\xc3\xa4ss Organ"), "2.1.0"),
        product ("lumen", "Lumen Reverb", "10.0.0", "9.1", { "AU", "VST3" }),
    });

    const auto lines = juce::StringArray::fromLines (table.trimEnd());
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[0].startsWith ("ID "));
    EXPECT_TRUE (lines[1].contains ("not installed"));
    EXPECT_TRUE (lines[2].contains ("9.1 (AU, VST3)"));

    for (const auto* heading : { "NAME", "VERSION", "INSTALLED", "STATE" })
    {
        const auto column = lines[0].indexOf (heading);
        EXPECT_EQ (lines[1][column - 1], ' ') << heading;
        EXPECT_EQ (lines[2][column - 1], ' ') << heading;
        EXPECT_NE (lines[1][column], ' ') << heading;
        EXPECT_NE (lines[2][column], ' ') << heading;
    }
}

TEST (cli, theListTableFitsItsWidthAndIsWholeWhereThereIsRoom)
{
    auto drive = product ("ember-drive", "Ember Drive", "3.0.1", "1.0.0", { "AU", "VST3", "app" });
    const juce::Array<Product> shop { product ("glass-organ", "Glass Organ", "2.1.0"), drive,
                                      product ("tidal-delay", "Tidal Delay Deluxe With A Very Long Product Name", "1.4.2") };

    const auto wide = productTable (shop, ListedFrom::catalog, 200);
    EXPECT_TRUE (wide.contains ("Tidal Delay Deluxe With A Very Long Product Name")) << wide;
    EXPECT_TRUE (wide.contains ("1.0.0 (AU, VST3, app)")) << wide;

    const auto narrow = productTable (shop, ListedFrom::catalog, 80);
    const auto lines = juce::StringArray::fromLines (narrow.trimEnd());

    for (const auto& line : lines)
        EXPECT_LE (line.length(), 80) << narrow;

    EXPECT_TRUE (lines[0].startsWith ("ID           NAME  ")) << narrow;
    EXPECT_TRUE (lines[2].contains ("Ember Drive  ")) << "short names stay whole: " << narrow;
    EXPECT_TRUE (narrow.contains ("1.0.0 AU,VST3,app")) << narrow;
    EXPECT_TRUE (lines[3].contains (juce::String::fromUTF8 ("Tidal Delay Deluxe Wi\xe2\x80\xa6  1.4.2"))) << narrow;
}

// Below the compact table's width, each product on lines of its own, each
// line within the width, so that a 40-column terminal wraps nothing.
TEST (cli, theListTableFitsEvenTheNarrowestTerminals)
{
    auto drive = product ("ember-drive", "Ember Drive", "3.0.1", "3.0.1", { "AU", "VST3" });
    drive.installedUnderEarlierName = true;
    const juce::Array<Product> shop { product ("glass-organ", "Glass Organ", "2.1.0", "2.0.0", { "AU", "VST3", "App" }),
                                      product ("tidal-delay", "Tidal Delay", "1.4.2"), drive };

    for (const auto width : { 60, 40, 20 })
    {
        const auto list = productTable (shop, ListedFrom::catalog, width);

        for (const auto& line : juce::StringArray::fromLines (list.trimEnd()))
            EXPECT_LE (line.length(), width) << list;
    }

    EXPECT_EQ (productTable (shop, ListedFrom::catalog, 40),
               "glass-organ  Glass Organ\n"
               "  latest 2.1.0, have 2.0.0 AU,VST3,App\n"
               "  update available\n"
               "tidal-delay  Tidal Delay\n"
               "  latest 1.4.2\n"
               "  not installed\n"
               "ember-drive  Ember Drive\n"
               "  latest 3.0.1, have 3.0.1 AU,VST3\n"
               "  under an old name\n");
}

TEST (cli, progressLineShowsBarShareStatusAndSpeedWithinTheWidth)
{
    const auto line = ProgressLine::line ("Glass Organ", "Downloading... 1.0 MB of 4.0 MB, about 5 s left", 0.25, 1048576.0, 200);
    EXPECT_EQ (line, "Glass Organ  [#####---------------] 25%  Downloading... 1.0 MB of 4.0 MB, about 5 s left (1.0 MB/s)");

    EXPECT_EQ (ProgressLine::line ("Glass Organ", "Unpacking...", -1.0, 1048576.0, 200), "Glass Organ  Unpacking...");
    EXPECT_EQ (ProgressLine::line ("Glass Organ", "Downloading...", 1.7, std::nullopt, 200),
               "Glass Organ  [####################] 100%  Downloading...");
}

// Narrower terminals lose the speed, then the amounts, then the time left,
// and only then the bar and the share: at 80 and 60 columns (one spare) the
// bar stays. What is left is never cut inside a word.
TEST (cli, progressLineDropsWholePiecesToFitTheWidth)
{
    const juce::String status ("Downloading... 5.9 MB of 36.0 MB, about 2 min left");
    const std::pair<int, const char*> cases[] {
        { 199, "Glass Organ  [###-----------------] 16%  Downloading... 5.9 MB of 36.0 MB, about 2 min left (1.0 MB/s)" },
        { 101, "Glass Organ  [###-----------------] 16%  Downloading... 5.9 MB of 36.0 MB, about 2 min left" },
        { 79,  "Glass Organ  [###-----------------] 16%  Downloading... about 2 min left" },
        { 59,  "Glass Organ  [###-----------------] 16%  Downloading..." },
        { 39,  "Glass Organ  16%  Downloading..." },
        { 31,  "Glass Organ  Downloading..." },
        { 25,  "Glass Organ" },
        { 8,   "Glass" },
        { 4,   "Glas" },
    };

    for (const auto& [width, expected] : cases)
    {
        const auto line = ProgressLine::line ("Glass Organ", status, 0.16, 1048576.0, width);
        EXPECT_EQ (line, expected) << width;
        EXPECT_LE (line.length(), width);
    }
}

TEST (cli, withoutATerminalProgressIsALineEachStepAndEachTenth)
{
    std::ostringstream out, err;
    std::istringstream in;
    Console console { out, err, in };
    auto organ = product ("glass-organ", "Glass Organ", "2.1.0");
    ProgressReport report (console, organ);

    report.show ("Starting...", -1.0);

    for (int permille = 0; permille <= 1000; permille += 25)
        report.show ("Downloading... " + juce::String (permille) + " kB of 1000 kB", permille / 1000.0);

    report.show ("Unpacking...", -1.0);
    report.clearLine();

    const auto lines = juce::StringArray::fromLines (juce::String (err.str()).trimEnd());
    EXPECT_EQ (lines.size(), 1 + 11 + 1) << err.str();
    EXPECT_EQ (lines[1], "Glass Organ: Downloading... 0 kB of 1000 kB");
    EXPECT_EQ (lines[2], "Glass Organ: Downloading... 100 kB of 1000 kB");
    EXPECT_FALSE (juce::String (err.str()).containsChar ('\x1b'));
    EXPECT_TRUE (out.str().empty()) << "progress is no result";
}

// NO_COLOR keeps the line redrawn in place, with no escape sequence; a dumb
// terminal gets the plain lines.
TEST (cli, noColorAndDumbTerminalsGetNoEscapeSequences)
{
    const auto organ = product ("glass-organ", "Glass Organ", "2.1.0");

    for (const auto& [variable, value] : { std::pair ("NO_COLOR", "1"), std::pair ("TERM", "dumb") })
    {
        const auto before = juce::SystemStats::getEnvironmentVariable (variable, {});
        setenv (variable, value, 1);
        std::ostringstream out, err;
        std::istringstream in;
        Console console { out, err, in };
        console.errIsTerminal = true;

        {
            ProgressReport report (console, organ);
            report.show ("Downloading... 1 kB of 4 kB", 0.25);
            report.show ("Downloading... 2 kB of 4 kB", 0.5);
            report.clearLine();
        }

        before.isEmpty() ? unsetenv (variable) : setenv (variable, before.toRawUTF8(), 1);
        EXPECT_FALSE (juce::String (err.str()).containsChar ('\x1b')) << variable;
        EXPECT_EQ (juce::String (err.str()).containsChar ('\r'), juce::String (variable) == "NO_COLOR") << err.str();
    }
}

TEST (cli, plainLinesNameTheStepAndOutcomesKeepTheirLinesTogether)
{
    EXPECT_EQ (ProgressLine::stepOf ("Downloading... 1.0 MB of 4.0 MB"), "Downloading...");
    EXPECT_EQ (ProgressLine::stepOf ("Starting..."), "Starting...");
    EXPECT_EQ (ProgressLine::stepOf ("Cancelled."), "Cancelled.");

    EXPECT_EQ (ProgressLine::outcome ("Glass Organ", "Installed version 2.1.0.\nCouldn't move the old X to the Bin.\n"),
               "Glass Organ: Installed version 2.1.0.\n  Couldn't move the old X to the Bin.");
    EXPECT_EQ (ProgressLine::outcome ("Glass Organ", "Glass Organ is already being installed."),
               "Glass Organ is already being installed.");
}

// A catalog's names and ids, a bundle's version and the names of files
// someone put into a bundle reach the terminal with every control character
// made visible, byte for byte as the archive check's messages show them.
TEST (cli, namesFromOutsideReachTheTerminalEscaped)
{
    const auto hostile = product ("organ\n1", "Glass\x1b]0;OWNED\x07Organ", "2.0\t1", "1.0\x1b[2J", { "AU" });

    CopyCheckResult damage;
    damage.known = true;
    damage.missing.add (juce::String::fromUTF8 ("Glass.vst3/a\xc2\x9b" "2Jb"));
    damage.added.add ("Glass.vst3/\x1b[2J\x7f\nAll products intact");

    std::ostringstream out, err;
    std::istringstream in;
    Console console { out, err, in };
    const Request request;
    Outcomes (request, console).add (hostile, "damaged", false, "Some files have changed.", {}, &damage);

    const struct { const char* what; juce::String shown; const char* expected; } cases[] {
        { "the list's row", juce::StringArray::fromLines (productTable ({ hostile }, ListedFrom::catalog, 200))[1],
          "organ\\n1  Glass\\u001b]0;OWNED\\u0007Organ  2.0\\t1   1.0\\u001b[2J (AU)  update available" },
        { "an outcome line", ProgressLine::outcome (hostile.name, "Installed."),
          "Glass\\u001b]0;OWNED\\u0007Organ: Installed." },
        { "verify's damage lines", out.str(),
          "Glass\\u001b]0;OWNED\\u0007Organ: Some files have changed.\n"
          "  missing:  Glass.vst3/a\\u009b2Jb\n"
          "  added:  Glass.vst3/\\u001b[2J\\u007f\\nAll products intact\n" },
        { "a progress line", ProgressLine::line (hostile.name, "Starting...", -1.0, std::nullopt, 80),
          "Glass\\u001b]0;OWNED\\u0007Organ  Starting..." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.shown.toStdString(), std::string (c.expected)) << c.what;
}

// The command to log in is named after the account's messages only: a
// network that asks to log in has nothing to do with the account.
TEST (cli, onlyTheAccountsMessagesNameTheLoginCommand)
{
    const juce::String portal { "The download server sent a web page instead of the package. "
                                "If this network asks you to log in, do that in a web browser first." };

    EXPECT_EQ (ProgressLine::outcome ("Glass Organ", portal), "Glass Organ: " + portal);
    EXPECT_EQ (inProgramWordsForAccount ("Your session has ended. Please log in again."),
               "Your session has ended. Please log in again. (`quenlor-plugins login`)");
    EXPECT_EQ (inProgramWordsForAccount ("The licence server refused."), "The Quenlor server refused.");
}
