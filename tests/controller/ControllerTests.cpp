#include "controller/ManagerController.h"
#include "install/InstalledProducts.h"
#include "install/Locations.h"
#include "storage/Inventory.h"
#include "storage/KnownProducts.h"
#include "support/MessagePump.h"
#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

TEST (controller, answersForAnotherSessionOrChannelAreDropped)
{
    SandboxHome sandbox;
    ManagerController controller ("current", "public");
    int listChanges = 0;
    controller.onListChanged = [&] { ++listChanges; };

    AccountOutcome found;
    found.account.email = "someone@example.test";
    ManagerControllerProbe::deliverAccount (controller, "earlier", found);
    EXPECT_FALSE (controller.getAccount().has_value());

    AccountOutcome ended;
    ended.failure = "Your session has ended. Please log in again.";
    ended.loggedOut = true;
    ManagerControllerProbe::deliverAccount (controller, "earlier", ended);
    EXPECT_EQ (controller.getSession(), "current") << "an old session's end logs nobody out";
    EXPECT_EQ (listChanges, 0);

    ManagerControllerProbe::deliverAccount (controller, "current", found);
    ASSERT_TRUE (controller.getAccount().has_value());
    EXPECT_EQ (controller.getAccount()->email, "someone@example.test");
    EXPECT_EQ (listChanges, 1);

    CatalogResult beta;
    beta.products.add (Product());
    ManagerControllerProbe::deliverCatalog (controller, "beta", beta);
    EXPECT_TRUE (controller.getCatalog().products.isEmpty());

    // Nor does the online list's late answer replace a folder's, or the other way round.
    const auto folder = sandbox.makeFolder ("Installers");
    controller.showFolder (folder);
    ManagerControllerProbe::deliverCatalogFor (controller, "public", {}, beta);
    EXPECT_TRUE (controller.getCatalog().products.isEmpty());

    controller.showOnlineList();
    ManagerControllerProbe::deliverCatalogFor (controller, "public", folder, beta);
    EXPECT_TRUE (controller.getCatalog().products.isEmpty());
    ManagerControllerProbe::deliverCatalogFor (controller, "public", {}, beta);
    EXPECT_EQ (controller.getCatalog().products.size(), 1);
}

TEST (controller, theCatalogLoadIsHandedTheSessionNotTheStoredOne)
{
    SandboxHome sandbox;
    auto& server = ReferenceServer::shared();
    ASSERT_TRUE (server.isRunning());
    server.pointClientHere();
    sandbox.writeFile ("Library/Application Support/Quenlor/Quenlor Plugins/session", "stored");

    ManagerController controller ("handed", "beta");
    controller.loadCatalog();
    pumpMessagesUntil ([&] { return ! controller.isCatalogLoading(); });
    EXPECT_EQ (server.lastCatalogRequest()["session"].toString(), "handed");
}

TEST (workers, areWaitedForWithinABound)
{
    auto release = std::make_shared<juce::WaitableEvent>();
    auto ended = std::make_shared<std::atomic<int>> (0);

    Workers workers;
    workers.run ([ended] { ended->fetch_add (1); });
    workers.run ([release, ended] { release->wait (10000); ended->fetch_add (1); });

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (workers.waitForAll (200)) << "one is still blocked";
    const auto waited = juce::Time::getMillisecondCounter() - start;
    EXPECT_GE (waited, 190u);
    EXPECT_LT (waited, 5000u);
    EXPECT_EQ (ended->load(), 1);

    // The one let go still ends on its own, touching only what it holds.
    release->signal();
    for (int i = 0; i < 6000 && ended->load() < 2; ++i)
        juce::Thread::sleep (10);
    EXPECT_EQ (ended->load(), 2);

    workers.run ([ended] { ended->fetch_add (1); });
    EXPECT_TRUE (workers.waitForAll (5000));
    EXPECT_EQ (ended->load(), 3);
}

TEST (workers, everyTaskIsJoinedWhenTheOwnerGoes)
{
    auto ended = std::make_shared<std::atomic<int>> (0);

    {
        Workers workers;

        for (int i = 0; i < 3; ++i)
            workers.run ([ended] { juce::Thread::sleep (100); ended->fetch_add (1); });
    }

    EXPECT_EQ (ended->load(), 3);
}

// A login waits between its polls; a controller that goes cancels it and
// waits for it, which must not mean waiting out the pause.
TEST (controller, goingEndsALoginThatWaitsBetweenPolls)
{
    SandboxHome sandbox;
    auto& server = ReferenceServer::shared();
    ASSERT_TRUE (server.isRunning());
    server.pointClientHere();

    auto controller = std::make_unique<ManagerController> (juce::String(), "public");
    controller->setLoginPollInterval (std::chrono::hours (1));
    controller->startLogin();
    pumpMessagesUntil ([&] { return controller->getLoginCode().isNotEmpty() || ! controller->isLoginRunning(); });
    ASSERT_TRUE (controller->getLoginCode().isNotEmpty()) << controller->getAccountStatus();

    controller.reset();
}

TEST (controller, theRecordsOfWhatIsInstalledAreRebuiltFromDiskWithEachCatalog)
{
    SandboxHome sandbox;
    Inventory::file().create();
    Inventory::file().replaceWithText ("spoilt");

    CatalogResult result;
    result.products.add ({ "a", "A", "2.0", "A" });
    result.products.add ({ "b", "B", "2.0", "B" });
    makeBundle (Locations::vst3 (result.products[0]), "1.0");

    ManagerController controller ({}, "public");
    ManagerControllerProbe::deliverCatalog (controller, "public", result);

    const auto recorded = InstalledProducts::recorded();
    ASSERT_EQ (recorded.size(), 1);
    EXPECT_EQ (recorded[0].id, "a");
    EXPECT_EQ (recorded[0].version, "1.0") << "the version on disk";
    EXPECT_EQ (recorded[0].installedFormats, juce::StringArray ("VST3"));
}

// The shell completions offer the ids of the last list that passed its
// checks; a list that failed leaves them as they were.
TEST (controller, theIdsOfEachCatalogThatLoadsAreKeptForTheCompletions)
{
    SandboxHome sandbox;
    ManagerController controller ({}, "beta");

    CatalogResult loaded;

    for (const auto* id : { "glass-organ", "lumen-reverb" })
    {
        Product product;
        product.id = id;
        loaded.products.add (product);
    }
    ManagerControllerProbe::deliverCatalog (controller, "beta", loaded);

    const KnownProducts::List expected { "beta", { "glass-organ", "lumen-reverb" } };
    ASSERT_TRUE (KnownProducts::read().has_value());
    EXPECT_TRUE (*KnownProducts::read() == expected);

    CatalogResult failed;
    failed.error = "The product list couldn't be read.";
    ManagerControllerProbe::deliverCatalog (controller, "beta", failed);
    EXPECT_TRUE (*KnownProducts::read() == expected);

    KnownProducts::file().replaceWithText ("{ spoilt");
    EXPECT_FALSE (KnownProducts::read().has_value());
    ManagerControllerProbe::deliverCatalog (controller, "beta", loaded);
    EXPECT_TRUE (KnownProducts::read() == expected) << "a spoilt file is made again";
}

// The command-line program beside the window installs and uninstalls through
// the same records: the window's list follows, and a row drawn before the
// program's install can't install the product a second time.
TEST (controller, whatAnotherProgramInstallsOrUninstallsReachesTheListAndIsNotInstalledAgain)
{
    SandboxHome sandbox;
    ManagerController controller ({}, "public");
    int listChanges = 0;
    controller.onListChanged = [&] { ++listChanges; };

    const Product drawnBefore { "tidal-delay", "Tidal Delay", "1.4.2", "Tidal Delay" };
    auto installedElsewhere = drawnBefore;
    installedElsewhere.installedVersion = "1.4.2";

    for (const auto& bundle : { Locations::au (drawnBefore), Locations::vst3 (drawnBefore) })
        makeBundle (bundle, "1.4.2");

    InstalledProducts::recordInstall (installedElsewhere, "public");
    pumpMessagesUntil ([&] { return listChanges > 0; });
    EXPECT_EQ (listChanges, 1) << "the other program's install";

    controller.startInstall (drawnBefore);
    EXPECT_FALSE (controller.isInstalling (drawnBefore.id));
    EXPECT_EQ (controller.noteFor (drawnBefore.id).text, "Up to date.");
    EXPECT_TRUE (controller.noteFor (drawnBefore.id).ok);

    Locations::au (drawnBefore).deleteRecursively();
    Locations::vst3 (drawnBefore).deleteRecursively();
    InstalledProducts::recordUninstall (installedElsewhere);
    pumpMessagesUntil ([&] { return listChanges > 1; });
    EXPECT_EQ (listChanges, 2) << "the other program's uninstall";

    // What the controller itself records is no news to the list it drives.
    makeBundle (Locations::vst3 (drawnBefore), "1.4.2");
    InstalledProducts::recordInstall (installedElsewhere, "public");
    pumpMessagesUntil ([&] { return listChanges > 2; });
    controller.uninstall (installedElsewhere);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    EXPECT_EQ (listChanges, 3);
}
