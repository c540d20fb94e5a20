#include "install/BundleVersion.h"
#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "platform/Platform.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace
{
    Product mySynth()
    {
        Product product;
        product.id = "mysynth";
        product.bundleName = "MySynth";
        return product;
    }

    juce::File workFolder()
    {
        return Platform::temporaryFolder().getChildFile ("install-mysynth");
    }

    juce::File backupOf (const juce::File& target)
    {
        return workFolder().getChildFile ("old-" + target.getFileName());
    }

    /** The version of a bundle, "-" when there is none. */
    juce::String versionAt (const juce::File& bundle)
    {
        return bundle.isDirectory() ? readBundleVersion (bundle) : "-";
    }
}

// What a job killed at each step of its placing leaves behind, when it was
// updating the AU and VST3 from 1.0 to 2.0 and when it was installing 2.0
// for the first time. Unless the job had placed everything, the product goes
// back whole to what it was, and its work folder goes.
TEST (install, aKilledInstallIsRolledBackOrTidiedAwayAtTheNextStart)
{
    const struct
    {
        const char* name;
        bool update, auAside, auPlaced, vst3Aside, vst3Placed, marker;
        const char* au;
        const char* vst3;
    } cases[] {
        { "update killed between the moves of the AU",   true,  true,  false, false, false, false, "1.0", "1.0" },
        { "update killed after placing the AU",          true,  true,  true,  false, false, false, "1.0", "1.0" },
        { "update killed between the moves of the VST3", true,  true,  true,  true,  false, false, "1.0", "1.0" },
        { "update killed before marking its success",    true,  true,  true,  true,  true,  false, "1.0", "1.0" },
        { "update killed after marking its success",     true,  true,  true,  true,  true,  true,  "2.0", "2.0" },
        { "first install killed after placing the AU",   false, false, true,  false, false, false, "-",   "-" },
        { "first install killed before marking its success", false, false, true, false, true, false, "-", "-" },
        { "first install killed after marking its success",  false, false, true, false, true, true,  "2.0", "2.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SandboxHome sandbox;
        const auto au = Locations::au (mySynth());
        const auto vst3 = Locations::vst3 (mySynth());

        makeBundle (workFolder().getChildFile ("unpacked/MySynth.app"), "2.0");

        if (c.update)
        {
            makeBundle (c.auAside ? backupOf (au) : au, "1.0");
            makeBundle (c.vst3Aside ? backupOf (vst3) : vst3, "1.0");
        }
        else
        {
            workFolder().getChildFile (addedListName).replaceWithText ("MySynth.component\nMySynth.vst3\nMySynth.app");
        }

        if (c.auPlaced)    makeBundle (au, "2.0");
        if (c.vst3Placed)  makeBundle (vst3, "2.0");
        if (c.marker)      workFolder().getChildFile (placedMarkerName).create();

        recoverInterruptedInstalls();

        EXPECT_EQ (versionAt (au), c.au);
        EXPECT_EQ (versionAt (vst3), c.vst3);

        if (au.exists())
        {
            EXPECT_TRUE (au.getChildFile ("Contents/Resources/current").isSymbolicLink());
        }

        EXPECT_FALSE (workFolder().exists());
        EXPECT_FALSE (Locations::app (mySynth()).exists());
    }
}

TEST (install, aBackupThatCannotGoBackKeepsItsWorkFolder)
{
    SandboxHome sandbox;
    const auto au = Locations::au (mySynth());

    makeBundle (backupOf (au), "1.0");
    au.getParentDirectory().getParentDirectory().createDirectory();
    au.getParentDirectory().replaceWithText ("a file where the folder should be");

    recoverInterruptedInstalls();

    EXPECT_EQ (readBundleVersion (backupOf (au)), "1.0");
}
