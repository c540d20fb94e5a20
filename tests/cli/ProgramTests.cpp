#include "cli/Program.h"
#include "install/BundleVersion.h"
#include "install/InstalledProducts.h"
#include "install/InstallJob.h"
#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "platform/Platform.h"
#include "storage/Inventory.h"
#include "storage/KnownProducts.h"
#include "storage/StoredSession.h"
#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "support/UnreachableServer.h"

#include <gtest/gtest.h>

#include <sstream>

// The program does the start-up housekeeping of the window before its
// command, and leaves alone what a window beside it is doing.
namespace
{
    Product tidalDelay()
    {
        Product product;
        product.id = "tidal-delay";
        product.bundleName = "Tidal Delay";
        return product;
    }

    juce::File workFolder()
    {
        return InstallJob::workFolderFor (tidalDelay().id);
    }

    /** What a kill leaves of an update that had moved the previous VST3
        aside and placed nothing yet: the product seems to have no VST3.
        Returns where the VST3 belongs. */
    juce::File interruptedUpdate()
    {
        const auto target = Locations::vst3 (tidalDelay());
        makeBundle (target, "1.3.0");
        const auto source = makeBundle (workFolder().getChildFile ("unpacked/Tidal Delay.vst3"), "1.4.2");
        EXPECT_TRUE (recordPlacing (workFolder(), { { source, target } }));
        EXPECT_TRUE (target.moveFileTo (backupIn (workFolder(), target)));
        return target;
    }

    struct Run
    {
        int exitCode = -1;
        std::string out, err;
    };

    Run runInProcess (const Request& request)
    {
        std::ostringstream out, err;
        std::istringstream in;
        Console console { out, err, in };
        const auto exitCode = runProgram (request, console);
        return { exitCode, out.str(), err.str() };
    }

    Run runInProcess (Request::Command command, juce::StringArray ids = {}, bool wait = false)
    {
        Request request;
        request.command = command;
        request.ids = std::move (ids);
        request.yes = true;
        request.wait = wait;
        return runInProcess (request);
    }

    /** The program itself, as a second process beside this one. */
    int runBesideThisProcess (const juce::String& command)
    {
        juce::ChildProcess program;

        if (! program.start (juce::StringArray { QUENLOR_PROGRAM_PATH, command }, 0))
            return -1;

        program.waitForProcessToFinish (30000);
        return (int) program.getExitCode();
    }
}

TEST (cli, theProgramRecoversAnInterruptedInstallBeforeItsCommand)
{
    SandboxHome sandbox;
    const auto vst3 = interruptedUpdate();
    ASSERT_FALSE (vst3.exists());

    EXPECT_EQ (runInProcess (Request::Command::log).exitCode, 0);
    EXPECT_EQ (readBundleVersion (vst3), "1.3.0");
    EXPECT_FALSE (workFolder().exists());
}

TEST (cli, theProgramLeavesAloneTheInstallThatAWindowRuns)
{
    SandboxHome sandbox;
    const auto vst3 = interruptedUpdate();

    {
        // A window's install holds its work folder for as long as it runs.
        const WorkFolderLock windowsInstall (workFolder(), false);
        ASSERT_TRUE (windowsInstall.isHeld());

        EXPECT_EQ (runBesideThisProcess ("log"), 0);
        EXPECT_FALSE (vst3.exists());
        EXPECT_TRUE (backupIn (workFolder(), vst3).isDirectory()) << "the window's work is not the program's";
    }

    // Once the window is gone, the next start of the program recovers it.
    EXPECT_EQ (runBesideThisProcess ("log"), 0);
    EXPECT_EQ (readBundleVersion (vst3), "1.3.0");
}

// Nothing listens where the tests point the program: the catalog can't be
// reached, and the records of what is installed stand in for it.
TEST (cli, withoutTheCatalogTheRecordsListAndUninstall)
{
    SandboxHome sandbox;
    auto product = tidalDelay();
    product.name = "Tidal Delay";
    product.formerBundles = { "TidalDelay" };
    makeBundle (Locations::vst3 (product), "1.3.0");
    InstalledProducts::recordInstall (product, "beta");

    const auto listed = runInProcess (Request::Command::list);
    EXPECT_EQ (listed.exitCode, 4);
    EXPECT_NE (listed.out.find ("tidal-delay  Tidal Delay  1.3.0    1.3.0 (VST3)  installed"), std::string::npos) << listed.out;
    EXPECT_NE (listed.err.find ("Couldn't reach the Quenlor server."), std::string::npos) << listed.err;

    const auto uninstalled = runInProcess (Request::Command::uninstall, { "tidal-delay" });
    EXPECT_EQ (uninstalled.exitCode, 0) << uninstalled.err;
    EXPECT_FALSE (Locations::vst3 (product).exists());
    ASSERT_TRUE (Inventory::read().has_value());
    EXPECT_TRUE (Inventory::read()->empty());

    const auto again = runInProcess (Request::Command::uninstall, { "Tidal-Delay" });
    EXPECT_EQ (again.exitCode, 2) << "no longer known";
    EXPECT_NE (again.err.find ("No product with the id \"Tidal-Delay\"."), std::string::npos) << again.err;
}

// An id that climbs out of the work folder, recorded as if a hostile list
// had been installed from: no command, with or without --wait, makes a path
// of it, and the folder it points at stays untouched.
TEST (cli, anIdThatIsNoPlainNameNeverBecomesAPath)
{
    SandboxHome sandbox;
    const auto canary = sandbox.makeFolder ("canary");
    Product hostile;
    hostile.id = "fault-organ/../../../../../../canary";
    hostile.name = "Fault Organ";
    hostile.bundleName = "Fault Organ";
    ASSERT_EQ (Platform::temporaryFolder().getChildFile ("install-" + hostile.id), canary) << "the id must aim at the canary";

    makeBundle (Locations::vst3 (hostile), "1.0.0");
    ASSERT_TRUE (Inventory::change ([&] (std::vector<InventoryRecord>& records)
    {
        records.push_back ({ hostile.id, hostile.name, "1.0.0", "public", hostile.bundleName, {}, {} });
    }));

    for (const auto command : { Request::Command::repair, Request::Command::uninstall, Request::Command::verify })
    {
        const auto run = runInProcess (command, command == Request::Command::uninstall ? juce::StringArray (hostile.id)
                                                                                       : juce::StringArray(), true);
        EXPECT_EQ (run.exitCode, 1) << run.err;
        EXPECT_NE (run.err.find ("Fault Organ: The catalog gives Fault Organ a file name that isn't safe to use"), std::string::npos)
            << run.err;
    }

    EXPECT_EQ (InstallJob::workFolderFor (hostile.id), juce::File());
    EXPECT_EQ (canary.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    EXPECT_FALSE (canary.getChildFile (WorkFolderLock::fileName).exists());
    EXPECT_TRUE (Locations::vst3 (hostile).isDirectory()) << "nothing was uninstalled";
}

// However a --json run ends before it comes to any product, a script's JSON
// reader gets one document, with the error's code beside the message.
TEST (cli, everyJsonRunPrintsOneDocumentAlsoWhenItFailsEarly)
{
    SandboxHome sandbox;
    using Command = Request::Command;

    struct Case
    {
        Command command;
        juce::StringArray ids;
        bool all;
        int exitCode;
        const char* errorCode;   // nullptr: a document without an error
    };

    const Case cases[] {
        { Command::list,      {},                false, 4, nullptr },
        { Command::outdated,  {},                false, 3, "catalog-failed" },
        { Command::info,      { "glass-organ" }, false, 2, "unknown-id" },
        { Command::install,   { "glass-organ" }, false, 3, "catalog-failed" },
        { Command::update,    {},                true,  3, "catalog-failed" },
        { Command::download,  {},                true,  3, "catalog-failed" },
        { Command::uninstall, { "glass-organ" }, false, 2, "unknown-id" },
        { Command::verify,    { "glass-organ" }, false, 2, "unknown-id" },
        { Command::repair,    { "glass-organ" }, false, 2, "unknown-id" },
    };

    for (const auto& c : cases)
    {
        Request request;
        request.command = c.command;
        request.ids = c.ids;
        request.all = c.all;
        request.json = true;
        request.yes = true;
        request.toFolder = sandbox.home().getChildFile ("installers");

        const auto run = runInProcess (request);
        const auto shown = juce::String ((int) c.command);
        EXPECT_EQ (run.exitCode, c.exitCode) << shown << run.err;

        juce::var document;
        ASSERT_TRUE (juce::JSON::parse (juce::String (run.out), document).wasOk()) << shown << ": " << run.out;
        EXPECT_EQ ((int) document["schemaVersion"], 1) << run.out;
        EXPECT_TRUE (document["products"].isArray()) << run.out;
        EXPECT_EQ (document["error"]["code"].toString(), juce::String (c.errorCode == nullptr ? "" : c.errorCode)) << run.out;

        if (c.errorCode != nullptr)
        {
            EXPECT_TRUE (run.err.find (document["error"]["message"].toString().toStdString()) != std::string::npos)
                << "the message is also for people: " << run.err;
        }
    }
}

// A mistyped id for verify or repair gets the nearest one and the usage
// error's exit code; a product that is known but not installed is a
// failure of the check, as it was.
TEST (cli, verifyNamesAMistypedIdAndTellsWhatIsNotInstalled)
{
    SandboxHome sandbox;
    auto organ = tidalDelay();
    organ.id = "glass-organ";
    organ.name = organ.bundleName = "Glass Organ";
    makeBundle (Locations::vst3 (organ), "2.1.0");
    InstalledProducts::recordInstall (organ, "public");
    KnownProducts::remember ({ "public", { "glass-organ", "tidal-delay" } });

    const std::tuple<const char*, int, const char*> cases[] {
        { "glas-organ",  2, "No product with the id \"glas-organ\". Did you mean \"glass-organ\"?" },
        { "tidal-delay", 1, "tidal-delay: Not installed, so there was nothing to verify." },
    };

    for (const auto& [id, exitCode, message] : cases)
    {
        const auto run = runInProcess (Request::Command::verify, { id });
        EXPECT_EQ (run.exitCode, exitCode) << id;
        EXPECT_NE (run.err.find (message), std::string::npos) << run.err;
    }
}

// What is already so is no failure: logging in when logged in, as logging
// out when logged out, ends well with a notice, and changes nothing.
TEST (cli, loginWhenLoggedInAndLogoutWhenLoggedOutAreAlike)
{
    SandboxHome sandbox;

    const auto logout = runInProcess (Request::Command::logout);
    ASSERT_TRUE (writeSessionFile ("a-session"));
    const auto login = runInProcess (Request::Command::login);

    for (const auto& [run, notice] : { std::pair { &logout, "You're not logged in." },
                                       std::pair { &login, "You're logged in already" } })
    {
        EXPECT_EQ (run->exitCode, 0) << notice;
        EXPECT_TRUE (run->out.empty()) << run->out;
        EXPECT_NE (run->err.find (notice), std::string::npos) << run->err;
    }

    EXPECT_EQ (readSessionToken(), "a-session");
}

// outdated answers the question a script's `if` asks: 1 when there are
// updates, 0 with none, and then a sentence instead of an empty table.
TEST (cli, outdatedExitsOneWhenThereAreUpdates)
{
    SandboxHome sandbox;
    auto& server = ReferenceServer::shared();
    ASSERT_TRUE (server.isRunning());
    server.pointClientHere();

    const auto none = runInProcess (Request::Command::outdated);

    Product organ;
    organ.bundleName = "Glass Organ";
    makeBundle (Locations::vst3 (organ), "2.0.0");
    const auto some = runInProcess (Request::Command::outdated);

    UnreachableServer unreachable;

    EXPECT_EQ (none.exitCode, 0) << none.err;
    EXPECT_EQ (none.out, "");
    EXPECT_EQ (none.err, "Everything is up to date.\n");

    EXPECT_EQ (some.exitCode, 1) << some.err;
    EXPECT_NE (some.out.find ("glass-organ"), std::string::npos) << some.out;
    EXPECT_EQ (some.err, "");
}

// The list left chosen in the window never steers a script; the run says
// which list it used when the window shows the other.
TEST (cli, theWindowsChannelIsNotedButNotUsed)
{
    SandboxHome sandbox;
    sandbox.writeFile ("Library/Application Support/Quenlor/Quenlor Plugins/channel", "beta\n");

    const auto listed = runInProcess (Request::Command::list);
    EXPECT_NE (listed.err.find ("The window shows the beta product list; this uses the public one."), std::string::npos) << listed.err;
    EXPECT_EQ (listed.err.find ("That was the beta product list"), std::string::npos) << listed.err;
}
