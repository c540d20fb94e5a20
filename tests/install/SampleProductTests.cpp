#include "catalog/CatalogFetch.h"
#include "install/BundleVersion.h"
#include "install/DownloadCache.h"
#include "install/InstallJob.h"
#include "install/InstalledState.h"
#include "install/Locations.h"
#include "support/LoggedOutcomes.h"
#include "support/MessagePump.h"
#include "install/ProductActions.h"
#include "platform/Platform.h"
#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The sample shop of the reference server, installed, updated and removed
// as the application does it.
namespace
{
    struct Finished
    {
        bool ok = false;
        juce::String message;
    };

    Finished install (const Product& product, bool withApp = true)
    {
        auto result = std::make_shared<std::optional<Finished>>();
        InstallJob job (product, withApp, [] (const juce::String&, double) {},
                        [result] (bool ok, const juce::String& message) { *result = Finished { ok, message }; });
        job.startThread();
        pumpMessagesUntil ([result] { return result->has_value(); });
        return result->value_or (Finished { false, "(no outcome)" });
    }

    juce::String sha256Of (const juce::File& file)
    {
        juce::ChildProcess tool;
        tool.start (juce::StringArray { "sha256sum", file.getFullPathName() });
        return tool.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }

    Product productWithId (const juce::Array<Product>& products, const juce::String& id)
    {
        for (const auto& product : products)
            if (product.id == id)
                return product;

        return {};
    }

    bool isExecutable (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
    }

    void expectInstalled (const Product& product)
    {
        for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
        {
            SCOPED_TRACE (bundle.getFullPathName());
            EXPECT_EQ (readBundleVersion (bundle), product.version);
            EXPECT_TRUE (isExecutable (bundle.getChildFile ("Contents/MacOS/" + product.bundleName)));
            EXPECT_EQ (bundle.getChildFile ("Contents/Resources/current").getLinkedTarget(), bundle.getChildFile ("Contents/MacOS"));
            EXPECT_EQ (bundle.getChildFile ("Contents/Frameworks/Engine.framework/Engine").loadFileAsString(),
                       "engine of " + product.bundleName + " " + product.version + "\n");
        }
    }

    struct Shop
    {
        SandboxHome sandbox;
        ReferenceServer& server = ReferenceServer::shared();
        juce::Array<Product> products;

        Shop()
        {
            server.pointClientHere();
            products = fetchCatalog ("public").products;
        }
    };
}

TEST (install, everySampleProductInstallsUpdatesAndUninstalls)
{
    QUENLOR_LINUX_ONLY();
    Shop shop;
    ASSERT_EQ (shop.products.size(), 3);

    // Glass Organ is installed at 2.0.0 first, then updated.
    auto organ = productWithId (shop.products, "glass-organ");
    auto before = organ;
    before.version = "2.0.0";
    before.downloadUrl = organ.downloadUrl.replace ("GlassOrgan-2.1.0.zip", "GlassOrgan-2.0.0.zip");
    before.sha256 = sha256Of (shop.server.packageFile ("GlassOrgan-2.0.0.zip"));
    before.size = shop.server.packageFile ("GlassOrgan-2.0.0.zip").getSize();
    ASSERT_TRUE (install (before).ok);
    expectInstalled (before);

    // Ember Drive was once called EmberDrive.
    const auto formerDrive = Platform::libraryFolder().getChildFile ("Audio/Plug-Ins/VST3/EmberDrive.vst3");
    makeBundle (formerDrive, "2.0");

    for (const auto& product : shop.products)
    {
        SCOPED_TRACE (product.name);
        const auto outcome = install (product);
        EXPECT_TRUE (outcome.ok);
        EXPECT_EQ (outcome.message, "Installed version " + product.version + ". Rescan plug-ins in your DAW if it's open.");
        expectInstalled (product);
    }

    const auto trash = shop.sandbox.home().getChildFile (".local/share/Trash/files");
    EXPECT_FALSE (formerDrive.exists());
    EXPECT_EQ (readBundleVersion (trash.getChildFile ("EmberDrive.vst3")), "2.0");

    for (const auto& product : shop.products)
    {
        SCOPED_TRACE (product.name);
        EXPECT_EQ (ProductActions::uninstall (product).text, "Uninstalled (moved to the Trash).");

        for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
        {
            EXPECT_FALSE (bundle.exists());
            EXPECT_EQ (readBundleVersion (trash.getChildFile (bundle.getFileName())), product.version);
        }
    }

    EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-glass-organ").exists());
}

// The rows hand the job a product with its installed state filled in, which
// tells an update from a first install.
TEST (install, installsUpdatesAndUninstallsAreLoggedAsTheUserSawThem)
{
    Shop shop;
    auto organ = productWithId (shop.products, "glass-organ");
    auto before = organ;
    before.version = "2.0.0";
    before.downloadUrl = organ.downloadUrl.replace ("GlassOrgan-2.1.0.zip", "GlassOrgan-2.0.0.zip");
    before.sha256 = sha256Of (shop.server.packageFile ("GlassOrgan-2.0.0.zip"));
    before.size = shop.server.packageFile ("GlassOrgan-2.0.0.zip").getSize();
    before.size = shop.server.packageFile ("GlassOrgan-2.0.0.zip").getSize();
    ASSERT_TRUE (install (before).ok);

    detectInstalledCopy (organ);
    ASSERT_TRUE (install (organ).ok);

    ASSERT_TRUE (shop.server.setFault ("tampered-download"));
    const auto delay = productWithId (shop.products, "tidal-delay");
    EXPECT_FALSE (install (delay).ok);
    ASSERT_TRUE (shop.server.setFault (""));

    detectInstalledCopy (organ);
    ProductActions::uninstall (organ);
    ProductActions::uninstall (delay);

    const auto rescan = ". Rescan plug-ins in your DAW if it's open.";
    const juce::StringArray expected {
        "install  glass-organ  none -> 2.0.0  " + juce::String (before.size) + " bytes  ok  Installed version 2.0.0" + rescan,
        "update  glass-organ  2.0.0 -> 2.1.0  " + juce::String (organ.size) + " bytes  ok  Installed version 2.1.0" + rescan,
        "install  tidal-delay  none -> " + delay.version + "  " + juce::String (delay.size) + " bytes  failed  "
            "The download didn't match its fingerprint (damaged or tampered with). Nothing was installed.",
        "uninstall  glass-organ  2.1.0 -> none  ok  Uninstalled (moved to the Trash).",
        "uninstall  tidal-delay  ok  Uninstalled (moved to the Trash).",
    };

    EXPECT_EQ (loggedOutcomes (10), expected);
}

// A log that cannot be written, or whose lock another program keeps, costs
// its entries and changes no outcome.
TEST (install, aLogThatCannotBeWrittenChangesNoOutcome)
{
    Shop shop;
    const auto delay = productWithId (shop.products, "tidal-delay");

    const auto installAndUninstall = [&delay]
    {
        const auto outcome = install (delay);
        EXPECT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.message, "Installed version " + delay.version + ". Rescan plug-ins in your DAW if it's open.");
        EXPECT_EQ (ProductActions::uninstall (delay).text, "Uninstalled (moved to the Trash).");
    };

    const auto inTheFoldersPlace = shop.sandbox.writeFile ("Library/Logs/Quenlor Plugins", "not a folder");
    installAndUninstall();

    ASSERT_TRUE (inTheFoldersPlace.deleteFile());
    SupportLog::record ({});
    const auto holder = ::open ((SupportLog::folder().getFullPathName() + "/support.log.lock").toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ (::flock (holder, LOCK_EX), 0);
    installAndUninstall();
    ::close (holder);

    EXPECT_EQ (SupportLog::forThisUser().lastEntries (10).size(), 1);
}

TEST (install, downloadFaultsOfTheServerLeaveTheInstalledCopy)
{
    Shop shop;
    const auto delay = productWithId (shop.products, "tidal-delay");
    ASSERT_TRUE (install (delay).ok);
    DownloadCache().remove (delay.sha256); // kept for a repair; these installs must download

    const struct { const char* fault; juce::String file, expected; } cases[] {
        { "html-status", {}, "The download server is busy (error 502). Try again in a while." },
        { "", "NoSuchFile.zip", "The download server refused (error 404)." },
        { "cut-download", {}, "The download was interrupted." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        ASSERT_TRUE (shop.server.setFault (c.fault));
        auto product = delay;

        if (c.file.isNotEmpty())
            product.downloadUrl = product.downloadUrl.upToLastOccurrenceOf ("/", true, false) + c.file;

        const auto outcome = install (product);

        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.message, c.expected);
        expectInstalled (delay);
        EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-tidal-delay").exists());
    }
}

TEST (install, aDownloadCutShortGoesOnAndInstalls)
{
    Shop shop;
    const auto organ = productWithId (shop.products, "glass-organ");

    for (const auto* fault : { "cut-download", "ignore-ranges" })
    {
        SCOPED_TRACE (fault);
        ASSERT_TRUE (shop.server.setDownloadFault (fault, 1'000'000, true));

        const auto outcome = install (organ);

        EXPECT_TRUE (outcome.ok) << outcome.message;
        expectInstalled (organ);
        EXPECT_EQ (DownloadCache().fileFor (organ.sha256).getSize(), organ.size) << "kept whole for a repair";
        DownloadCache().remove (organ.sha256);
        ProductActions::uninstall (organ);
    }
}

TEST (install, aCancelledDownloadStopsAtOnceAndTheNextInstallGoesOnFromIt)
{
    Shop shop;
    ASSERT_TRUE (shop.server.setFault ("slow-download"));
    const auto organ = productWithId (shop.products, "glass-organ");
    const auto kept = DownloadCache().fileFor (organ.sha256);

    auto result = std::make_shared<std::optional<Finished>>();
    auto fractions = std::make_shared<juce::Array<double>>();
    const auto progress = [fractions] (const juce::String& text, double fraction)
    {
        if (text.startsWith ("Downloading..."))
            fractions->add (fraction);
    };

    auto job = std::make_unique<InstallJob> (organ, true, progress,
                                             [result] (bool ok, const juce::String& message) { *result = Finished { ok, message }; });
    job->startThread();
    pumpMessagesUntil ([fractions] { return ! fractions->isEmpty() && fractions->getLast() > 0.2; });

    const auto start = juce::Time::getMillisecondCounter();
    job.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);

    pumpMessagesUntil ([result] { return result->has_value(); });
    ASSERT_TRUE (result->has_value());
    EXPECT_EQ ((*result)->message, "Cancelled.");
    EXPECT_FALSE (Locations::au (organ).exists());
    EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-glass-organ").exists());

    // What came is kept for the next install, which starts from there.
    const auto keptFraction = static_cast<double> (kept.getSize()) / static_cast<double> (organ.size);
    EXPECT_GT (keptFraction, 0.2);
    EXPECT_LT (keptFraction, 1.0);
    fractions->clear();

    result->reset();
    InstallJob again (organ, true, progress, [result] (bool ok, const juce::String& message) { *result = Finished { ok, message }; });
    again.startThread();
    pumpMessagesUntil ([result] { return result->has_value(); });

    ASSERT_TRUE (result->has_value());
    EXPECT_TRUE ((*result)->ok) << (*result)->message;
    ASSERT_FALSE (fractions->isEmpty());
    EXPECT_GT (fractions->getFirst(), keptFraction);
    expectInstalled (organ);
    EXPECT_EQ (kept.getSize(), organ.size) << "kept whole for a repair";
}

TEST (install, aKeptDownloadThatCannotBeThePackageCostsOnlyAFreshDownload)
{
    Shop shop;
    const auto organ = productWithId (shop.products, "glass-organ");
    const DownloadCache cache;

    for (const auto junkBytes : { organ.size / 2, organ.size + 1 })
    {
        SCOPED_TRACE (junkBytes);
        ASSERT_TRUE (cache.open (organ.sha256, 0).isOpen());
        juce::MemoryBlock junk (static_cast<size_t> (junkBytes));
        junk.fillWith (0x5a);
        ASSERT_TRUE (cache.fileFor (organ.sha256).replaceWithData (junk.getData(), junk.getSize()));

        const auto outcome = install (organ);

        EXPECT_TRUE (outcome.ok) << outcome.message;
        expectInstalled (organ);
        EXPECT_EQ (cache.fileFor (organ.sha256).getSize(), organ.size) << "the fresh download, kept for a repair";
        ProductActions::uninstall (organ);
    }
}
