#include "install/InstallJob.h"
#include "install/Locations.h"
#include "install/BundleVersion.h"
#include "install/DownloadCache.h"
#include "install/DurableFiles.h"
#include "install/InstalledState.h"
#include "install/InterruptedInstalls.h"
#include "install/PlacedFiles.h"
#include "install/ProductState.h"
#include "verify/BundleContents.h"
#include "support/AudioUnitRefreshSpy.h"
#include "support/MessagePump.h"
#include "install/OtherVolume.h"
#include "install/PackageServer.h"
#include "platform/CodeSignature.h"
#include "platform/KeepAwake.h"
#include "platform/Platform.h"
#include "storage/SupportLog.h"
#include "support/Sandbox.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
    struct Outcome
    {
        bool finished = false;
        bool ok = false;
        juce::String message;
        juce::StringArray texts;
        juce::Array<double> fractions;
    };

    juce::String sha256Of (const juce::File& file)
    {
        juce::ChildProcess tool;
        tool.start (juce::StringArray { "sha256sum", file.getFullPathName() });
        return tool.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }

    bool run (const juce::StringArray& command)
    {
        juce::ChildProcess tool;

        if (! tool.start (command))
            return false;

        tool.readAllProcessOutput();
        return tool.waitForProcessToFinish (60000) && tool.getExitCode() == 0;
    }

    void waitFor (const std::function<bool()>& condition)
    {
        pumpMessagesUntil (condition);
    }

    /** A sandboxed home with a package server and a product MySynth whose
        package holds MySynth.component, .vst3 and .app at the version given. */
    struct Bench
    {
        SandboxHome sandbox;
        PackageServer server;
        Product product;

        Bench()
        {
            product.id = "mysynth";
            product.name = "My Synth";
            product.bundleName = "MySynth";
            useTrash();
        }

        juce::File packages() const { return sandbox.home().getChildFile ("packages"); }

        /** Zips a folder of bundles, keeping links and executable bits. */
        juce::File zipFolder (const juce::File& folder, const juce::String& name) const
        {
            const auto zip = packages().getChildFile (name);
            zip.getParentDirectory().createDirectory();
            zip.deleteFile();
            run ({ "/bin/sh", "-c", "cd \"$1\" && zip -qry \"$2\" .", "sh", folder.getFullPathName(), zip.getFullPathName() });
            return zip;
        }

        juce::File makePackage (const juce::String& version, const juce::StringArray& extensions = { ".component", ".vst3", ".app" },
                                const juce::String& subfolder = {}) const
        {
            const auto folder = packages().getChildFile ("content-" + version);
            folder.deleteRecursively();

            for (const auto& extension : extensions)
                makeBundle (folder.getChildFile (subfolder).getChildFile (product.bundleName + extension), version);

            return zipFolder (folder, "MySynth-" + version + ".zip");
        }

        /** Offers the package as the catalog would. */
        void offer (const juce::File& package, const juce::String& version)
        {
            product.version = version;
            product.downloadUrl = server.serve (package);
            product.sha256 = sha256Of (package);
            product.size = package.getSize();
        }

        void install (const juce::String& version, bool withApp = true)
        {
            offer (makePackage (version), version);
            const auto outcome = runJob (withApp);
            ASSERT_TRUE (outcome.ok) << outcome.message;
        }

        Outcome runJob (bool withApp = true, InstallJob::Mover mover = InstallJob::moveFile)
        {
            using App = InstallJob::StandaloneApp;
            return runJob (withApp ? App::place : App::leaveOut, std::move (mover));
        }

        Outcome runJob (InstallJob::StandaloneApp app, InstallJob::Mover mover = InstallJob::moveFile)
        {
            auto outcome = std::make_shared<Outcome>();
            InstallJob job (product, app,
                            [outcome] (const juce::String& text, double fraction)
                            {
                                outcome->texts.add (text);
                                outcome->fractions.add (fraction);
                            },
                            [outcome] (bool ok, const juce::String& message)
                            {
                                outcome->finished = true;
                                outcome->ok = ok;
                                outcome->message = message;
                            },
                            std::move (mover));
            job.startThread();
            waitFor ([outcome] { return outcome->finished; });
            return *outcome;
        }

        juce::File workFolder() const { return Platform::temporaryFolder().getChildFile ("install-" + product.id); }
        juce::File trashed (const juce::String& name) const { return sandbox.home().getChildFile (".local/share/Trash/files/" + name); }

        void useTrash() const    { sandbox.home().getChildFile (".local/share/Trash").deleteRecursively(); }
        void refuseTrash() const
        {
            useTrash();
            sandbox.writeFile (".local/share/Trash", "not a folder");
        }

        /** The versions at the AU, VST3 and app locations, "-" for none. */
        juce::String installed() const
        {
            juce::StringArray versions;

            for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
                versions.add (bundle.isDirectory() ? readBundleVersion (bundle) : "-");

            return versions.joinIntoString (" ");
        }
    };

    bool isExecutable (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
    }
}

TEST (install, firstInstallPlacesEveryBundleIntactAndReportsEachStep)
{
    Bench setup;
    setup.offer (setup.makePackage ("1.0"), "1.0");
    setup.product.size = 0;

    const auto outcome = setup.runJob();

    EXPECT_TRUE (outcome.ok);
    EXPECT_EQ (outcome.message, "Installed version 1.0. Rescan plug-ins in your DAW if it's open.");
    EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");

    const auto app = Locations::app (setup.product);
    EXPECT_TRUE (isExecutable (app.getChildFile ("Contents/MacOS/MySynth")));
    EXPECT_TRUE (app.getChildFile ("Contents/Resources/current").isSymbolicLink());
    EXPECT_EQ (app.getChildFile ("Contents/Resources/current").getLinkedTarget(), app.getChildFile ("Contents/MacOS"));

    // Whether the download's progress shows at all depends on the machine's
    // speed; the progress has tests of its own.
    auto texts = outcome.texts;
    texts.removeDuplicates (false);
    texts.strings.removeIf ([] (const juce::String& text) { return text.startsWith ("Downloading..."); });
    EXPECT_EQ (texts.joinIntoString ("|"), "Connecting...|Checking the download...|Unpacking...|Installing...");
    EXPECT_FALSE (setup.workFolder().exists());
}

// Bundles that call themselves 0.0.1 in a package the list calls 1.0.0: the
// install says so once, and the copy then counts as 1.0.0, so that the next
// install finds it up to date instead of installing it again.
TEST (install, aPackageThatCallsItselfByAnotherVersionCountsAsTheListsVersion)
{
    Bench setup;
    setup.offer (setup.makePackage ("0.0.1"), "1.0.0");

    const auto outcome = setup.runJob();
    ASSERT_TRUE (outcome.ok) << outcome.message;
    EXPECT_EQ (outcome.message, "Installed version 1.0.0. Rescan plug-ins in your DAW if it's open.\n"
                                "The package calls itself version 0.0.1, not 1.0.0 as the product list says; it counts as 1.0.0.");

    auto listed = setup.product;
    detectInstalledCopy (listed);
    EXPECT_EQ (listed.installedVersion, "1.0.0");
    EXPECT_EQ (stateOf (listed), ProductState::upToDate);

    // Another package from the list is an update again, whatever it calls itself.
    auto next = setup.product;
    next.version = "1.0.1";
    next.sha256 = juce::String::repeatedString ("0", 64);
    detectInstalledCopy (next);
    EXPECT_EQ (next.installedVersion, "0.0.1");
    EXPECT_EQ (stateOf (next), ProductState::updateAvailable);

    // So is a copy whose bundles were since replaced by others.
    makeBundle (Locations::au (setup.product), "0.0.1-beta");
    auto replaced = setup.product;
    detectInstalledCopy (replaced);
    EXPECT_EQ (replaced.installedVersion, "0.0.1-beta");
}

TEST (install, updateReplacesTheFormatsGivenAndTrashesEarlierNames)
{
    QUENLOR_LINUX_ONLY();
    Bench setup;
    setup.install ("1.0", false);
    makeBundle (setup.sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Components/OldSynth.component"), "0.5");
    setup.product.formerBundles = { "OldSynth" };

    setup.offer (setup.makePackage ("2.0"), "2.0");
    const auto outcome = setup.runJob (false);

    EXPECT_EQ (outcome.message, "Installed version 2.0. Rescan plug-ins in your DAW if it's open.");
    EXPECT_EQ (setup.installed(), "2.0 2.0 -");
    EXPECT_TRUE (setup.trashed ("OldSynth.component").isDirectory());
    EXPECT_FALSE (setup.workFolder().exists());

    // An earlier-name bundle the Trash refuses stays, and the success says so.
    makeBundle (setup.sandbox.home().getChildFile ("Applications/OldSynth.app"), "0.5");
    setup.refuseTrash();
    const auto refused = setup.runJob (false);

    EXPECT_TRUE (refused.ok);
    EXPECT_EQ (refused.message, "Installed version 2.0. Rescan plug-ins in your DAW if it's open.\n"
                                "Couldn't move the old OldSynth.app to the Trash: please do that yourself.");
    EXPECT_TRUE (setup.sandbox.home().getChildFile ("Applications/OldSynth.app").isDirectory());
}

TEST (install, progressIsAFractionOfTheKnownSizeAtMostEvery51Ms)
{
    Bench setup;
    const auto noise = setup.sandbox.home().getChildFile ("content/MySynth.vst3/Contents/Resources/noise");
    setup.makePackage ("1.0");
    makeBundle (noise.getParentDirectory().getParentDirectory().getParentDirectory(), "1.0");
    makeBundle (setup.sandbox.home().getChildFile ("content/MySynth.component"), "1.0");
    {
        juce::FileOutputStream out (noise);
        juce::Random random (1);

        for (int i = 0; i < 1 << 18; ++i)
            out.writeInt (random.nextInt());
    }
    setup.offer (setup.zipFolder (setup.sandbox.home().getChildFile ("content"), "big.zip"), "1.0");
    setup.server.setFault (PackageServer::Fault::slow);

    const auto started = juce::Time::getMillisecondCounter();
    const auto known = setup.runJob (false);
    const auto tookMs = juce::Time::getMillisecondCounter() - started;
    ASSERT_TRUE (known.ok) << known.message;

    juce::Array<double> downloading;
    for (int i = 0; i < known.texts.size(); ++i)
        if (known.texts[i].startsWith ("Downloading..."))
            downloading.add (known.fractions[i]);

    ASSERT_GE (downloading.size(), 3);
    // Counted against the time the job really took: on a busy machine the
    // slow server is slower still, and more reports are then due.
    EXPECT_LE (downloading.size(), 1 + static_cast<int> (tookMs / 51));
    EXPECT_GT (downloading.getFirst(), 0.0);
    EXPECT_LE (downloading.getLast(), 1.0);
    EXPECT_GT (downloading.getLast(), 0.5);

    for (int i = 1; i < downloading.size(); ++i)
        EXPECT_GE (downloading[i], downloading[i - 1]);

    // Without a size in the catalog or from the server, there is no fraction.
    setup.product.size = 0;
    setup.server.setFault (PackageServer::Fault::noLength);
    const auto unknown = setup.runJob (false);
    ASSERT_TRUE (unknown.ok) << unknown.message;

    for (auto fraction : unknown.fractions)
        EXPECT_EQ (fraction, -1.0);
}

TEST (install, downloadFailuresChangeNothing)
{
    const struct
    {
        const char* name;
        std::function<void (Product&)> change;
        juce::String expected;
    } cases[] {
        { "no download", [] (Product& p) { p.downloadUrl = {}; }, "This product has no download yet." },
        { "no fingerprint", [] (Product& p) { p.sha256 = {}; }, "This product has no download yet." },
        { "nobody listening", [] (Product& p) { p.downloadUrl = "http://127.0.0.1:1/files/p.zip"; },
          "Couldn't reach the download server. Check your internet connection." },
        { "one byte differs", [] (Product& p) { p.sha256 = p.sha256.replaceSection (0, 1, p.sha256[0] == 'a' ? "b" : "a"); },
          "The download didn't match its fingerprint (damaged or tampered with). Nothing was installed." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench setup;
        setup.install ("1.0");
        setup.offer (setup.makePackage ("2.0"), "2.0");
        c.change (setup.product);

        const auto outcome = setup.runJob();

        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.message, c.expected);
        EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
        EXPECT_FALSE (setup.workFolder().exists());
    }
}

TEST (install, destroyingTheJobDuringADownloadCancelsIt)
{
    Bench setup;
    setup.offer (setup.makePackage ("1.0"), "1.0");
    setup.server.setFault (PackageServer::Fault::stall);

    auto outcome = std::make_shared<Outcome>();
    auto job = std::make_unique<InstallJob> (setup.product, true,
                                             [outcome] (const juce::String& text, double) { outcome->texts.add (text); },
                                             [outcome] (bool ok, const juce::String& message)
                                             {
                                                 outcome->finished = true;
                                                 outcome->ok = ok;
                                                 outcome->message = message;
                                             });
    job->startThread();
    waitFor ([&] { return setup.server.requestCount() > 0 && DownloadCache().fileFor (setup.product.sha256).getSize() > 0; });

    const auto started = juce::Time::getMillisecondCounter();
    job.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);

    waitFor ([outcome] { return outcome->finished; });
    EXPECT_FALSE (outcome->ok);
    EXPECT_EQ (outcome->message, "Cancelled.");
    EXPECT_EQ (setup.installed(), "- - -");
    EXPECT_FALSE (setup.workFolder().exists());
}

TEST (install, aPackageWithoutEveryBundleAtItsTopInstallsNothing)
{
    const struct { juce::StringArray extensions; juce::String subfolder, missing; } cases[] {
        { { ".component", ".vst3" }, {}, "MySynth.app" },
        { { ".component", ".app" }, {}, "MySynth.vst3" },
        { { ".component", ".vst3", ".app" }, "MySynth", "MySynth.component" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.missing);
        Bench setup;
        setup.install ("1.0");
        setup.offer (setup.makePackage ("2.0", c.extensions, c.subfolder), "2.0");

        const auto outcome = setup.runJob();

        EXPECT_EQ (outcome.message, "The package is missing " + c.missing + ". Nothing was installed.");
        EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
        EXPECT_FALSE (setup.workFolder().exists());
    }
}

TEST (install, aDownloadThatMatchedIsKeptForTheNextJob)
{
    Bench setup;
    setup.offer (setup.makePackage ("1.0", { ".component", ".vst3" }), "1.0");
    const auto kept = DownloadCache().fileFor (setup.product.sha256);

    EXPECT_FALSE (setup.runJob().ok);
    EXPECT_EQ (kept.getSize(), setup.product.size);

    const auto requestsBefore = setup.server.requestCount();
    EXPECT_EQ (setup.runJob().message, "The package is missing MySynth.app. Nothing was installed.");
    EXPECT_EQ (setup.server.requestCount(), requestsBefore) << "no second download";

    EXPECT_TRUE (setup.runJob (false).ok);
    EXPECT_EQ (kept.getSize(), setup.product.size) << "kept for a repair";
}

// Each placed bundle's files and links are recorded as they are on disk,
// a framework's chain of links included; a job that fails keeps the
// record of the copy it put back.
TEST (install, anInstallRecordsEachFileAndLinkItPlaced)
{
    Bench setup;
    const auto content = setup.packages().getChildFile ("content");
    const auto framework = content.getChildFile ("MySynth.vst3/Contents/Frameworks/Engine.framework");

    for (const auto* extension : { ".component", ".vst3", ".app" })
        makeBundle (content.getChildFile (juce::String ("MySynth") + extension), "1.0");

    framework.getChildFile ("Versions/A").createDirectory();
    framework.getChildFile ("Versions/A/Engine").replaceWithText ("engine code");
    ::symlink ("A", framework.getChildFile ("Versions/Current").getFullPathName().toRawUTF8());
    ::symlink ("Versions/Current/Engine", framework.getChildFile ("Engine").getFullPathName().toRawUTF8());
    setup.offer (setup.zipFolder (content, "framework.zip"), "1.0");
    ASSERT_TRUE (setup.runJob().ok);

    const auto placed = PlacedFiles::read ("mysynth");
    ASSERT_TRUE (placed.has_value());
    EXPECT_EQ (placed->version, "1.0");
    EXPECT_EQ (placed->packageSha256, setup.product.sha256);
    ASSERT_EQ (placed->bundles.size(), 3u);

    auto links = 0;

    for (const auto& bundle : placed->bundles)
    {
        SCOPED_TRACE (bundle.path);
        const auto onDisk = bundleContents (bundle.folder());
        ASSERT_EQ (bundle.files.size(), onDisk.size());

        for (const auto& file : bundle.files)
        {
            ASSERT_TRUE (onDisk.count (file.path) == 1) << file.path;
            const auto& there = onDisk.at (file.path);
            links += file.isLink() ? 1 : 0;
            EXPECT_EQ (file.linkTarget, there.linkTarget) << file.path;
            EXPECT_EQ (file.size, there.size) << file.path;

            if (! file.isLink())
            {
                EXPECT_EQ (file.sha256, sha256Of (bundle.folder().getChildFile (file.path))) << file.path;
            }
        }
    }

    EXPECT_EQ (links, 5) << "a link in each bundle, and the framework's two";
    EXPECT_EQ (placed->bundles[1].path, Locations::vst3 (setup.product).getFullPathName());

    const auto before = PlacedFiles::read ("mysynth");
    setup.offer (setup.makePackage ("2.0"), "2.0");
    const auto appFailsToGoInPlace = [] (const juce::File& from, const juce::File& to)
    {
        return ! (to.getFileName() == "MySynth.app" && from.getParentDirectory().getFileName() == "unpacked")
            && InstallJob::moveFile (from, to);
    };
    EXPECT_FALSE (setup.runJob (true, appFailsToGoInPlace).ok);
    EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
    EXPECT_EQ (PlacedFiles::read ("mysynth"), before);
}

TEST (install, aLinkAtThePackagesTopIsNoBundle)
{
    Bench setup;
    const auto content = setup.packages().getChildFile ("linked");
    makeBundle (content.getChildFile ("MySynth.component"), "1.0");
    makeBundle (content.getChildFile ("Real.vst3"), "1.0");
    makeBundle (content.getChildFile ("MySynth.app"), "1.0");
    ::symlink ("Real.vst3", content.getChildFile ("MySynth.vst3").getFullPathName().toRawUTF8());
    setup.offer (setup.zipFolder (content, "linked.zip"), "1.0");

    const auto outcome = setup.runJob();

    EXPECT_EQ (outcome.message, "The package is missing MySynth.vst3. Nothing was installed.");
    EXPECT_EQ (setup.installed(), "- - -");
    EXPECT_FALSE (Locations::vst3 (setup.product).isSymbolicLink());
}

// Effects often come without a standalone app. The app that the row asks for
// only because its tick box starts ticked is placed when there is one; one
// the user asked for must be there.
TEST (install, anAppTickedOnlyByDefaultIsPlacedWhenThePackageHasOne)
{
    const struct { const char* name; InstallJob::StandaloneApp app; bool packaged; juce::String expected, installed; } cases[] {
        { "ticked by default, no app", InstallJob::StandaloneApp::placeIfInPackage, false,
          "Installed version 1.0. Rescan plug-ins in your DAW if it's open.\nMy Synth has no standalone app: its AU and VST3 are installed.",
          "1.0 1.0 -" },
        { "ticked by default, with an app", InstallJob::StandaloneApp::placeIfInPackage, true,
          "Installed version 1.0. Rescan plug-ins in your DAW if it's open.", "1.0 1.0 1.0" },
        { "asked for, no app", InstallJob::StandaloneApp::place, false,
          "The package is missing MySynth.app. Nothing was installed.", "- - -" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench setup;
        setup.offer (setup.makePackage ("1.0", c.packaged ? juce::StringArray { ".component", ".vst3", ".app" }
                                                          : juce::StringArray { ".component", ".vst3" }), "1.0");
        const auto outcome = setup.runJob (c.app);

        EXPECT_EQ (outcome.message, c.expected);
        EXPECT_EQ (setup.installed(), c.installed);
    }

    // Any other part missing still fails.
    Bench setup;
    setup.offer (setup.makePackage ("1.0", { ".vst3" }), "1.0");
    EXPECT_EQ (setup.runJob (InstallJob::StandaloneApp::placeIfInPackage).message,
               "The package is missing MySynth.component. Nothing was installed.");
}

TEST (install, aBundleWhoseSignatureDoesNotHoldReplacesNothing)
{
    for (const auto update : { false, true })
    {
        SCOPED_TRACE (update ? "update" : "first install");
        Bench setup;

        if (update)
            setup.install ("1.0");

        setup.offer (setup.makePackage ("2.0"), "2.0");
        juce::StringArray checked;
        Platform::useCodeSignatureCheckForTesting ([&checked] (const juce::File& bundle)
        {
            checked.add (bundle.getFileName());
            return bundle.getFileName() != "MySynth.app";
        });

        const auto outcome = setup.runJob();
        Platform::useCodeSignatureCheckForTesting ({});

        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.message, "MySynth.app in the download is damaged: its code signature doesn't match its contents. "
                                    "Nothing was installed.");
        EXPECT_EQ (checked.joinIntoString (" "), "MySynth.component MySynth.vst3 MySynth.app");
        EXPECT_EQ (setup.installed(), update ? "1.0 1.0 1.0" : "- - -");
        EXPECT_FALSE (setup.workFolder().exists());
    }
}

TEST (install, aFailedReplacementPutsEverythingBack)
{
    using Move = std::function<bool (const juce::File& from, const juce::File& to)>;
    const auto movingAside = [] (juce::String name) -> Move { return [=] (auto&, auto& to) { return to.getFileName() == "old-" + name; }; };
    const auto placing = [] (juce::String name) -> Move
    {
        return [=] (auto& from, auto& to) { return to.getFileName() == name && from.getParentDirectory().getFileName() == "unpacked"; };
    };
    const auto takingAwayNew = [] (juce::String name) -> Move { return [=] (auto&, auto& to) { return to.getFileName() == "new-" + name; }; };

    // Each case makes chosen moves of an update from 1.0 to 2.0 fail.
    const struct
    {
        const char* name;
        std::vector<Move> failing;
        juce::String expected, installed;
    } cases[] {
        { "the VST3 can't be moved aside after the AU was replaced", { movingAside ("MySynth.vst3") },
          "Couldn't replace the old MySynth.vst3. Is it open? Close it and try again. Everything was put back the way it was.",
          "1.0 1.0 1.0" },
        { "the app can't be placed after the AU and VST3 were", { placing ("MySynth.app") },
          "Couldn't install MySynth.app. Everything was put back the way it was.", "1.0 1.0 1.0" },
        { "the roll-back itself fails", { placing ("MySynth.app"), takingAwayNew ("MySynth.vst3") },
          "Couldn't install MySynth.app. Some parts couldn't be put back: please Uninstall, then Install again.",
          "1.0 2.0 1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench setup;
        setup.install ("1.0");
        setup.offer (setup.makePackage ("2.0"), "2.0");

        const auto outcome = setup.runJob (true, [&c] (const juce::File& from, const juce::File& to)
        {
            const auto fails = std::any_of (c.failing.begin(), c.failing.end(), [&] (const Move& m) { return m (from, to); });
            return ! fails && InstallJob::moveFile (from, to);
        });

        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.message, c.expected);
        EXPECT_EQ (setup.installed(), c.installed);

        // The previous copy that couldn't go back is kept for the next start.
        EXPECT_EQ (setup.workFolder().exists(), c.installed != "1.0 1.0 1.0");
        recoverInterruptedInstalls();
        EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
        EXPECT_FALSE (setup.workFolder().exists());
    }
}

// Users link a plug-in folder to another disk. Every move there is still one
// rename on that disk, through a hidden folder beside the bundle, which goes
// once the job ends.
TEST (install, aBundleFolderOnAnotherVolumeIsReplacedAndRolledBackThere)
{
    using Move = std::function<bool (const juce::File& from, const juce::File& to)>;
    const Move placingApp = [] (auto& from, auto& to) { return to.getFileName() == "MySynth.app" && ! from.getFileName().startsWith ("old-"); };
    const Move takingAwayNewVst3 = [] (auto&, auto& to) { return to.getFileName() == "new-MySynth.vst3"; };

    const struct
    {
        const char* name;
        std::vector<Move> failing;
        juce::String expected, installed;
    } cases[] {
        { "update", {}, "Installed version 2.0. Rescan plug-ins in your DAW if it's open.", "2.0 2.0 2.0" },
        { "rolled back", { placingApp }, "Couldn't install MySynth.app. Everything was put back the way it was.", "1.0 1.0 1.0" },
        { "the roll-back fails", { placingApp, takingAwayNewVst3 },
          "Couldn't install MySynth.app. Some parts couldn't be put back: please Uninstall, then Install again.", "1.0 2.0 1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench setup;
        const OtherVolume other;

        if (! other.isOtherThan (setup.sandbox.home()))
            GTEST_SKIP() << "no other file system at " << other.root().getFullPathName();

        other.linkHere (Locations::vst3 (setup.product).getParentDirectory());
        setup.install ("1.0");
        setup.offer (setup.makePackage ("2.0"), "2.0");

        const auto outcome = setup.runJob (true, [&c] (const juce::File& from, const juce::File& to)
        {
            const auto fails = std::any_of (c.failing.begin(), c.failing.end(), [&] (const Move& m) { return m (from, to); });
            return ! fails && InstallJob::moveFile (from, to);
        });

        EXPECT_EQ (outcome.message, c.expected);
        EXPECT_EQ (setup.installed(), c.installed);

        const auto vst3 = Locations::vst3 (setup.product);
        EXPECT_TRUE (isExecutable (vst3.getChildFile ("Contents/MacOS/MySynth")));
        EXPECT_TRUE (vst3.getChildFile ("Contents/Resources/current").isSymbolicLink());

        // A previous copy that couldn't go back waits beside its place for
        // the next start.
        recoverInterruptedInstalls();
        EXPECT_EQ (setup.installed(), c.failing.empty() ? "2.0 2.0 2.0" : "1.0 1.0 1.0");
        EXPECT_FALSE (setup.workFolder().exists());
        EXPECT_FALSE (other.contents().joinIntoString (" ").contains ("/."));
    }
}

TEST (install, whatAKilledRunLeftIsRolledBackBeforeTheNextJob)
{
    Bench setup;
    setup.install ("1.0");

    // A run killed mid-update: the AU was replaced by 2.0, the VST3 moved aside.
    const auto work = setup.workFolder();
    const auto au = Locations::au (setup.product);
    const auto newAu = makeBundle (work.getChildFile ("unpacked/MySynth.component"), "2.0");
    ASSERT_TRUE (recordPlacing (work, { { newAu, au } }));
    Locations::vst3 (setup.product).moveFileTo (work.getChildFile ("old-MySynth.vst3"));
    au.moveFileTo (work.getChildFile ("old-MySynth.component"));
    newAu.moveFileTo (au);

    setup.server.setFault (PackageServer::Fault::notFound);
    DownloadCache().remove (setup.product.sha256); // kept for a repair; this job must download
    const auto outcome = setup.runJob();

    EXPECT_EQ (outcome.message, "The download server refused (error 404).");
    EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
    EXPECT_TRUE (isExecutable (Locations::vst3 (setup.product).getChildFile ("Contents/MacOS/MySynth")));
    EXPECT_FALSE (work.exists());
}

TEST (install, aPreviousCopyThatCannotGoBackIsNamedThenTrashedOnTheNextTry)
{
    QUENLOR_LINUX_ONLY();
    Bench setup;
    setup.install ("1.0");

    // A killed run's previous AU, whose place is now taken by a bundle the
    // run did not bring.
    const auto au = Locations::au (setup.product);
    setup.workFolder().createDirectory();
    au.moveFileTo (setup.workFolder().getChildFile ("old-MySynth.component"));
    makeBundle (au, "0.1");

    setup.offer (setup.makePackage ("2.0"), "2.0");
    const auto first = setup.runJob();

    EXPECT_FALSE (first.ok);
    EXPECT_EQ (first.message, "An earlier install of My Synth was cut short and couldn't be undone. Nothing was installed. "
                              "What it left (MySynth.component) is kept in \"" + setup.workFolder().getFullPathName()
                              + "\": try again to move that to the Trash and install anew.");
    EXPECT_EQ (setup.installed(), "0.1 1.0 1.0");
    EXPECT_EQ (readBundleVersion (setup.workFolder().getChildFile ("old-MySynth.component")), "1.0");

    const auto second = setup.runJob();

    EXPECT_TRUE (second.ok) << second.message;
    EXPECT_EQ (setup.installed(), "2.0 2.0 2.0");
    EXPECT_EQ (readBundleVersion (setup.trashed ("old-MySynth.component")), "1.0");
    EXPECT_FALSE (setup.workFolder().exists());
}

// On another volume, the previous copy waits in the hidden folder beside its
// place, and the message says so.
TEST (install, aPreviousCopyOnAnotherVolumeIsNamedWhereItIs)
{
    Bench setup;
    const OtherVolume other;

    if (! other.isOtherThan (setup.sandbox.home()))
        GTEST_SKIP() << "no other file system at " << other.root().getFullPathName();

    const auto vst3 = Locations::vst3 (setup.product);
    other.linkHere (vst3.getParentDirectory());
    setup.install ("1.0");

    setup.workFolder().createDirectory();
    const auto beforeTheHiddenFolder = backupIn (setup.workFolder(), vst3);
    makeAsideFolder (setup.workFolder(), vst3.getParentDirectory());
    ASSERT_TRUE (vst3.moveFileTo (backupIn (setup.workFolder(), vst3)));
    makeBundle (vst3, "0.1");

    setup.offer (setup.makePackage ("2.0"), "2.0");
    const auto outcome = setup.runJob();

    EXPECT_EQ (outcome.message, "An earlier install of My Synth was cut short and couldn't be undone. Nothing was installed. "
                                "What it left (MySynth.vst3) is kept in \"" + backupIn (setup.workFolder(), vst3).getParentDirectory().getFullPathName()
                                + "\": try again to move that to the Trash and install anew.");
    EXPECT_NE (beforeTheHiddenFolder, backupIn (setup.workFolder(), vst3));
    EXPECT_EQ (setup.installed(), "1.0 0.1 1.0");
}

TEST (install, aSecondJobForAProductBeingInstalledChangesNothing)
{
    Bench setup;
    setup.install ("1.0");
    setup.offer (setup.makePackage ("2.0"), "2.0");
    setup.server.setFault (PackageServer::Fault::stall);

    auto firstOutcome = std::make_shared<Outcome>();
    auto first = std::make_unique<InstallJob> (setup.product, true, [] (const juce::String&, double) {},
                                               [firstOutcome] (bool ok, const juce::String& message)
                                               {
                                                   firstOutcome->finished = true;
                                                   firstOutcome->ok = ok;
                                                   firstOutcome->message = message;
                                               });
    first->startThread();
    const auto package = DownloadCache().fileFor (setup.product.sha256);
    waitFor ([&] { return package.getSize() > 0; });

    const auto second = setup.runJob();

    EXPECT_FALSE (second.ok);
    EXPECT_EQ (second.message, "My Synth is already being installed. Try again when it has finished.");
    EXPECT_GT (package.getSize(), 0);

    first.reset();
    waitFor ([firstOutcome] { return firstOutcome->finished; });
    EXPECT_EQ (firstOutcome->message, "Cancelled.");
    EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
    EXPECT_FALSE (setup.workFolder().exists());
}

TEST (install, bundlesBeingMovedAreNeverAbandonedByTheDestructor)
{
    Bench setup;
    setup.install ("1.0");
    setup.offer (setup.makePackage ("2.0"), "2.0");

    std::atomic<bool> moving { false };
    auto finished = std::make_shared<std::atomic<bool>> (false);
    auto job = std::make_unique<InstallJob> (setup.product, true, [] (const juce::String&, double) {},
                                             [finished] (bool ok, const juce::String&) { *finished = ok; },
                                             [&moving] (const juce::File& from, const juce::File& to)
                                             {
                                                 // Longer than the destructor's 10-second stop time-out.
                                                 if (! moving.exchange (true))
                                                     juce::Thread::sleep (10500);

                                                 return InstallJob::moveFile (from, to);
                                             });
    job->startThread();

    while (! moving)
        juce::Thread::sleep (1);

    job.reset();

    EXPECT_EQ (setup.installed(), "2.0 2.0 2.0");
    waitFor ([finished] { return finished->load(); });
    EXPECT_TRUE (*finished);
}

// Plug-ins carry thousands of presets, and a slow disk can take long to
// keep them all: a stop then ends the wait at once, and nothing is placed.
TEST (install, aStopWhileTheBundlesReachTheDiskEndsTheJobWithNothingPlaced)
{
    Bench setup;
    setup.install ("1.0");

    const auto content = setup.packages().getChildFile ("content-many");
    content.deleteRecursively();

    for (const auto* extension : { ".component", ".vst3", ".app" })
        makeBundle (content.getChildFile (setup.product.bundleName + extension), "2.0");

    const auto presets = content.getChildFile ("MySynth.vst3/Contents/Resources/Presets");
    presets.createDirectory();

    for (int i = 0; i < 3000; ++i)
        presets.getChildFile ("Preset " + juce::String (i) + ".xml").replaceWithText ("<preset number=\"" + juce::String (i) + "\"/>");

    setup.offer (setup.zipFolder (content, "MySynth-2.0.zip"), "2.0");

    // The disk's flush holds until the test lets it go, as a slow disk would.
    struct HeldFlush
    {
        std::atomic<int> started { 0 };
        std::atomic<bool> ended { false };
        juce::WaitableEvent release { true };
    };

    const auto held = std::make_shared<HeldFlush>();
    DurableFiles::useFileSystemFlushForTesting ([held] (int)
    {
        ++held->started;
        held->release.wait (60000);
        held->ended = true;
        return true;
    });

    const juce::ScopeGuard restoreFlush { [held]
    {
        held->release.signal();
        DurableFiles::useFileSystemFlushForTesting ({});
    } };

    auto outcome = std::make_shared<Outcome>();
    auto job = std::make_unique<InstallJob> (setup.product, true, [] (const juce::String&, double) {},
                                             [outcome] (bool ok, const juce::String& message)
                                             {
                                                 outcome->finished = true;
                                                 outcome->ok = ok;
                                                 outcome->message = message;
                                             });
    job->startThread();
    waitFor ([&] { return held->started > 0 || outcome->finished; });
    ASSERT_EQ (held->started.load(), 1) << outcome->message;

    job.reset();
    EXPECT_FALSE (held->ended) << "the job waited for the flush it was asked to stop";

    waitFor ([outcome] { return outcome->finished; });
    EXPECT_EQ (outcome->message, "Cancelled.");
    EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
    const auto record = PlacedFiles::read (setup.product.id);
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->version, "1.0");
    EXPECT_FALSE (setup.workFolder().exists());
    held->release.signal();
    EXPECT_TRUE (setup.runJob().ok) << "the flush left to end on its own is harmless";
    EXPECT_EQ (setup.installed(), "2.0 2.0 2.0");
}

TEST (install, namesThatAreNotPlainFileNamesAreNeverUsed)
{
    const juce::String names[] { "", ".", "..", "a/b", "../../Desktop", "a\\b", "a:b",
                                 "X\nMySynth", "a\rb", "a\tb", "a\x7f", juce::String::charToString (1) + "a" };

    for (const auto& name : names)
        for (const auto field : { &Product::id, &Product::bundleName })
        {
            SCOPED_TRACE ("'" + name + "'");
            Bench setup;
            setup.offer (setup.makePackage ("1.0"), "1.0");
            setup.product.*field = name;

            // Every outcome is logged: the log is there beforehand, so that only what else the job made counts.
            SupportLog::forThisUser().append ({});
            const auto before = juce::RangedDirectoryIterator (setup.sandbox.home(), true, "*", juce::File::findFilesAndDirectories);
            const auto countBefore = std::distance (before, juce::RangedDirectoryIterator());

            const auto outcome = setup.runJob();

            EXPECT_FALSE (outcome.ok);
            EXPECT_EQ (outcome.message, "The catalog gives My Synth a file name that isn't safe to use, so nothing was changed.");
            EXPECT_EQ (setup.server.requestCount(), 0);
            EXPECT_EQ (std::distance (juce::RangedDirectoryIterator (setup.sandbox.home(), true, "*", juce::File::findFilesAndDirectories),
                                      juce::RangedDirectoryIterator()),
                       countBefore);
        }
}

// The file size limit stands in for a full disk: writes beyond it are cut
// short, or refused, as on a disk that fills up.
TEST (install, aFullDiskEndsTheDownloadAndPlacesNothing)
{
    const struct { const char* name; double room; } cases[] {
        { "room for all but the last byte", 1.0 },
        { "room for half", 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench setup;
        setup.install ("1.0");
        const auto package = setup.makePackage ("2.0");
        setup.offer (package, "2.0");

        rlimit previous {};
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = static_cast<rlim_t> (static_cast<double> (package.getSize()) * c.room) - 1;
        const auto previousHandler = ::signal (SIGXFSZ, SIG_IGN);
        ::setrlimit (RLIMIT_FSIZE, &limited);

        const auto outcome = setup.runJob();

        ::setrlimit (RLIMIT_FSIZE, &previous);
        ::signal (SIGXFSZ, previousHandler);

        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.message, "Couldn't save the download: there is no room left on the disk.");
        EXPECT_EQ (setup.installed(), "1.0 1.0 1.0");
        EXPECT_FALSE (setup.workFolder().exists());
    }
}

// The hold against sleep and App Nap lasts exactly as long as the job, however
// it ends; the Audio Unit registry is refreshed once bundles have moved, and
// only then.
TEST (install, aJobKeepsTheMacAwakeAndRefreshesTheAudioUnitsItChanged)
{
    Bench setup;
    const AudioUnitRefreshSpy registry;

    auto heldWhileMoving = 0;
    const auto watchingMover = [&heldWhileMoving] (const juce::File& from, const juce::File& to)
    {
        heldWhileMoving = Platform::KeepAwake::heldNow();
        return InstallJob::moveFile (from, to);
    };

    setup.offer (setup.makePackage ("1.0"), "1.0");
    EXPECT_TRUE (setup.runJob (true, watchingMover).ok);
    EXPECT_EQ (heldWhileMoving, 1);
    EXPECT_EQ (Platform::KeepAwake::heldNow(), 0);
    EXPECT_EQ (registry.refreshes, 1);

    setup.product.sha256 = juce::String::repeatedString ("0", 64);
    EXPECT_FALSE (setup.runJob().ok);
    EXPECT_EQ (Platform::KeepAwake::heldNow(), 0);
    EXPECT_EQ (registry.refreshes, 1) << "a failed download moves nothing";

    setup.offer (setup.makePackage ("2.0"), "2.0");
    const auto refused = setup.runJob (true, [] (const juce::File& from, const juce::File& to)
                                             { return to.getFileExtension() != ".app" && InstallJob::moveFile (from, to); });
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (Platform::KeepAwake::heldNow(), 0);
    EXPECT_EQ (registry.refreshes, 2) << "a rolled-back replacement moved components too";

    setup.server.setFault (PackageServer::Fault::stall);
    auto job = std::make_unique<InstallJob> (setup.product, true, [] (const juce::String&, double) {}, [] (bool, const juce::String&) {});
    job->startThread();
    waitFor ([&] { return setup.server.requestCount() > 0 && Platform::KeepAwake::heldNow() == 1; });
    job.reset();
    EXPECT_EQ (Platform::KeepAwake::heldNow(), 0) << "a cancelled job lets go";
}
