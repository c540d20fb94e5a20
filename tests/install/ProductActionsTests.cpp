#include "install/Locations.h"
#include "install/ProductActions.h"
#include "platform/Platform.h"
#include "support/AudioUnitRefreshSpy.h"
#include "support/Sandbox.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>

namespace
{
    Product mySynth()
    {
        Product product;
        product.id = "mysynth";
        product.name = "My Synth";
        product.bundleName = "MySynth";
        product.formerBundles = { "OldSynth" };
        return product;
    }

    struct OpenerSpy
    {
        OpenerSpy (bool answer)
        {
            Platform::useOpenerForTesting ([this, answer] (const juce::String& path) { opened.add (path); return answer; });
        }

        ~OpenerSpy() { Platform::useOpenerForTesting ({}); }

        juce::StringArray opened;
    };
}

TEST (install, uninstallMovesEveryBundleToTheTrash)
{
    QUENLOR_LINUX_ONLY();
    SandboxHome sandbox;
    const auto product = mySynth();
    Product old;
    old.bundleName = "OldSynth";
    makeBundle (Locations::au (old), "0.9");
    makeBundle (Locations::au (product), "1.0");
    makeBundle (Locations::vst3 (product), "1.0");

    const AudioUnitRefreshSpy registry;
    const auto note = ProductActions::uninstall (product);

    EXPECT_TRUE (note.ok);
    EXPECT_EQ (note.text, "Uninstalled (moved to the Trash).");
    EXPECT_EQ (registry.refreshes, 1);
    const auto trash = sandbox.home().getChildFile (".local/share/Trash/files");
    EXPECT_TRUE (trash.getChildFile ("OldSynth.component").isDirectory());
    EXPECT_TRUE (trash.getChildFile ("MySynth.component").isDirectory());
    EXPECT_TRUE (trash.getChildFile ("MySynth.vst3/Contents/Resources/current").isSymbolicLink());
    EXPECT_FALSE (Locations::vst3 (product).exists());

    // Nothing installed any more: nothing to do, and that is a success.
    EXPECT_TRUE (ProductActions::uninstall (product).ok);
}

TEST (install, uninstallNamesWhatTheTrashRefused)
{
    QUENLOR_LINUX_ONLY();
    SandboxHome sandbox;
    const auto product = mySynth();
    makeBundle (Locations::vst3 (product), "1.0");
    makeBundle (Locations::app (product), "1.0");
    sandbox.writeFile (".local/share/Trash", "not a folder");

    const auto note = ProductActions::uninstall (product);

    EXPECT_FALSE (note.ok);
    EXPECT_EQ (note.text, "Couldn't remove MySynth.vst3, MySynth.app. Is it open?");
    EXPECT_TRUE (Locations::vst3 (product).isDirectory());
}

// The Trash takes items by renaming them, which cannot cross file systems:
// here the Trash is on a memory file system, away from the home folder.
TEST (install, uninstallSaysWhenABundleIsOnAnotherDiskThanTheTrash)
{
    QUENLOR_LINUX_ONLY();
    SandboxHome sandbox;
    const auto otherDisk = juce::File ("/dev/shm").getNonexistentChildFile ("quenlor-trash", {});
    ASSERT_TRUE (otherDisk.createDirectory());
    ::setenv ("XDG_DATA_HOME", otherDisk.getFullPathName().toRawUTF8(), 1);

    const auto product = mySynth();
    makeBundle (Locations::vst3 (product), "1.0");

    const auto note = ProductActions::uninstall (product);
    otherDisk.deleteRecursively();

    EXPECT_FALSE (note.ok);
    EXPECT_EQ (note.text, "Couldn't remove MySynth.vst3: it is on another disk than your Trash, so please remove it yourself.");
    EXPECT_TRUE (Locations::vst3 (product).isDirectory());
}

TEST (install, openAppOpensTheCurrentOrEarlierApp)
{
    SandboxHome sandbox;
    const auto product = mySynth();
    Product old;
    old.bundleName = "OldSynth";
    const juce::String failure ("Couldn't open the My Synth app. Try Update, or open it from your Applications folder.");

    {
        OpenerSpy spy (true);
        const auto none = ProductActions::openApp (product);
        ASSERT_TRUE (none.has_value());
        EXPECT_FALSE (none->ok);
        EXPECT_EQ (none->text, failure);
        EXPECT_TRUE (spy.opened.isEmpty());

        makeBundle (Locations::app (old), "0.9");
        EXPECT_FALSE (ProductActions::openApp (product).has_value());
        makeBundle (Locations::app (product), "1.0");
        EXPECT_FALSE (ProductActions::openApp (product).has_value());
        EXPECT_EQ (spy.opened, (juce::StringArray { Locations::app (old).getFullPathName(), Locations::app (product).getFullPathName() }));
    }

    OpenerSpy refusing (false);
    EXPECT_EQ (ProductActions::openApp (product)->text, failure);
}

TEST (install, actionsNeverUseNamesThatAreNotPlain)
{
    SandboxHome sandbox;
    auto product = mySynth();
    makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/.vst3"), "1.0");
    makeBundle (sandbox.home().getChildFile ("Applications/.app"), "1.0");
    product.bundleName = "";
    OpenerSpy spy (true);

    const auto uninstalled = ProductActions::uninstall (product);
    const auto opened = ProductActions::openApp (product);

    EXPECT_FALSE (uninstalled.ok);
    EXPECT_EQ (uninstalled.text, "The catalog gives My Synth a file name that isn't safe to use, so nothing was changed.");
    ASSERT_TRUE (opened.has_value());
    EXPECT_EQ (opened->text, uninstalled.text);
    EXPECT_TRUE (spy.opened.isEmpty());
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/.vst3").isDirectory());
}
