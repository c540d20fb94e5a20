#include "install/InstallJob.h"
#include "install/WorkFolderLock.h"
#include "support/MessagePump.h"
#include "support/Sandbox.h"
#include "support/Snapshot.h"
#include "support/UnreachableServer.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

// What the user chose or was at outlives a rebuild of the list.
namespace
{
    struct RebuildTest : ::testing::Test
    {
        SandboxHome sandbox;
        UnreachableServer unreachable;
        MainComponent component;
        std::vector<std::pair<juce::String, MainComponentProbe::Question>> asked;

        RebuildTest()
        {
            pumpMessagesUntil ([this] { return ! MainComponentProbe::catalogLoading (component); });
            MainComponentProbe::keepQuestions (component, asked);
        }

        static Product product (const juce::String& id)
        {
            Product p;
            p.id = id;
            p.name = "Product " + id;
            p.version = "1.0";
            p.bundleName = "Bundle" + id;
            return p;
        }

        void install (const juce::String& id)
        {
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundle" + id + ".vst3"), "1.0");
        }

        void deliver (const juce::StringArray& ids, CatalogResult result = {})
        {
            for (const auto& id : ids)
                result.products.add (product (id));

            MainComponentProbe::deliverCatalog (component, "public", std::move (result));
        }

        ProductRow& row (int index)     { return *MainComponentProbe::rows (component)[index]; }

        static void pump()              { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }
    };
}

TEST_F (RebuildTest, theStandaloneAppChoiceIsKeptPerProduct)
{
    deliver ({ "a", "b" });
    ProductRowProbe::appToggle (row (0)).triggerClick();
    pump();
    ASSERT_FALSE (ProductRowProbe::appToggle (row (0)).getToggleState());

    component.refresh();
    EXPECT_FALSE (ProductRowProbe::appToggle (row (0)).getToggleState()) << "cleared stays cleared";
    EXPECT_TRUE (ProductRowProbe::appToggle (row (1)).getToggleState());

    deliver ({ "b", "a" });
    EXPECT_TRUE (ProductRowProbe::appToggle (row (0)).getToggleState());
    EXPECT_FALSE (ProductRowProbe::appToggle (row (1)).getToggleState()) << "kept by id, not by place";
}

TEST_F (RebuildTest, anUninstallConfirmedAfterARebuildReachesTheProduct)
{
    install ("a");
    install ("b");
    deliver ({ "a", "b" });

    // Asked from one row, answered after the list was rebuilt twice.
    row (1).onUninstallChosen();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].first, "Uninstall Product b?");
    deliver ({ "b", "a" });
    component.refresh();

    asked[0].second (1);
    pump();
    EXPECT_FALSE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundleb.vst3").exists());
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3").exists());
    EXPECT_TRUE (MainComponentProbe::notes (component)["b"].ok);
    EXPECT_TRUE (MainComponentProbe::notes (component)["b"].text.isNotEmpty());

    // Cancelled: nothing happens.
    row (1).onUninstallChosen();
    asked.back().second (0);
    pump();
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3").exists());
}

TEST_F (RebuildTest, anUninstallThatCannotRunSaysWhyInTheNote)
{
    install ("a");
    install ("b");
    deliver ({ "a", "b" });

    row (0).onUninstallChosen();
    row (1).onUninstallChosen();
    ProductRowProbe::setBusy (row (0), true, "Downloading...");
    deliver ({ "a" });
    ProductRowProbe::setBusy (row (0), false, {});
    pump();
    ASSERT_EQ (MainComponentProbe::rows (component).size(), 1);

    // "b" has left the list.
    asked[1].second (1);
    pump();
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundleb.vst3").exists());
    EXPECT_FALSE (MainComponentProbe::notes (component)["b"].ok);
    EXPECT_EQ (MainComponentProbe::notes (component)["b"].text, "Nothing was uninstalled: the product is no longer in the list.");

    // "a" is being installed.
    ProductRowProbe::setBusy (row (0), true, "Downloading...");
    asked[0].second (1);
    pump();
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3").exists());
    EXPECT_EQ (MainComponentProbe::notes (component)["a"].text, "Nothing was uninstalled: the product was being installed.");
    ProductRowProbe::setBusy (row (0), false, {});
}

TEST_F (RebuildTest, anUninstallWaitsForAnInstallThatTheProgramRuns)
{
    install ("a");
    deliver ({ "a" });
    row (0).onUninstallChosen();

    // The program's install holds the product's work folder while it runs.
    const auto folder = InstallJob::workFolderFor ("a");
    auto programsInstall = std::make_unique<WorkFolderLock> (folder, true);
    ASSERT_TRUE (programsInstall->isHeld());

    asked[0].second (1);
    pump();
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3").isDirectory());
    EXPECT_EQ (MainComponentProbe::notes (component)["a"].text, "Nothing was uninstalled: the product was being installed.");

    // Once it has ended, the same uninstall goes ahead.
    programsInstall.reset();
    WorkFolderLock::remove (folder);
    row (0).onUninstallChosen();
    asked[1].second (1);
    pump();
    EXPECT_FALSE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3").exists());
    EXPECT_TRUE (MainComponentProbe::notes (component)["a"].ok);
}

TEST_F (RebuildTest, aProductFoundOnlyUnderAnEarlierNameIsOfferedTheMove)
{
    makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Older.vst3"), "1.0");
    CatalogResult result;
    auto renamed = product ("a");
    renamed.formerBundles = { "Older" };
    result.products.add (renamed);
    MainComponentProbe::deliverCatalog (component, "public", result);

    ASSERT_EQ (MainComponentProbe::rows (component).size(), 1);
    EXPECT_TRUE (ProductRowProbe::mainButton (row (0)).isVisible());
    EXPECT_EQ (ProductRowProbe::mainButton (row (0)).getButtonText(), "Update");
    EXPECT_TRUE (row (0).getDescription().contains ("Installed under an earlier name")) << row (0).getDescription();

    juce::Image image (juce::Image::ARGB, row (0).getWidth(), row (0).getHeight(), true);
    juce::Graphics g (image);
    row (0).paintEntireComponent (g, false);
    keepSnapshot (image, "row-under-an-earlier-name");
}

TEST_F (RebuildTest, aHeldOffRebuildStillShowsTheRestOfTheWindow)
{
    deliver ({ "a" });
    MainComponentProbe::clickRefresh (component);
    ASSERT_EQ (MainComponentProbe::footerStatus (component), juce::String::fromUTF8 ("Checking for updates\xe2\x80\xa6"));
    ProductRowProbe::setBusy (row (0), true, "Downloading...");
    auto* busyRow = &row (0);

    CatalogResult announced;
    announced.managerUpdateAvailable = true;
    announced.managerLatest = "0.5";
    announced.managerUrl = "https://quenlor.example/download";
    deliver ({ "a", "b" }, announced);

    EXPECT_EQ (&row (0), busyRow) << "the rows wait";
    EXPECT_TRUE (MainComponentProbe::refreshPending (component));
    EXPECT_TRUE (MainComponentProbe::footerStatus (component).isEmpty());
    EXPECT_TRUE (component.footerText().endsWith ("Version 0.5 is available"));
    const auto& download = MainComponentProbe::newVersionButton (component);
    EXPECT_TRUE (download.isVisible());
    EXPECT_EQ (download.getButtonText(), "Download");

    ProductRowProbe::setBusy (row (0), false, {});
    pump();
}

TEST_F (RebuildTest, focusAndScrollPositionSurviveARebuild)
{
    for (int i = 0; i < 4; ++i)
        install (juce::String (i));

    deliver ({ "0", "1", "2", "3", "4", "5", "6", "7" });
    component.addToDesktop (0);
    component.setVisible (true);
    component.toFront (true);

    // Focus goes only to a component of the focused window.
    pumpMessagesUntil ([&] { return component.getPeer()->isFocused(); });

    // Scrolled down, with the focused row (248 to 360) still whole in view.
    auto& viewport = MainComponentProbe::viewport (component);
    ProductRowProbe::moreButton (row (2)).grabKeyboardFocus();
    viewport.setViewPosition (0, 120);
    ASSERT_TRUE (ProductRowProbe::moreButton (row (2)).hasKeyboardFocus (false));
    ASSERT_EQ (viewport.getViewPositionY(), 120);

    deliver ({ "0", "1", "2", "3", "4", "5", "6", "7" });
    EXPECT_EQ (viewport.getViewPositionY(), 120);
    EXPECT_TRUE (ProductRowProbe::moreButton (row (2)).hasKeyboardFocus (false));

    // The product moved: its button is found in its new place.
    deliver ({ "2", "0", "1", "3", "4", "5", "6", "7" });
    EXPECT_TRUE (ProductRowProbe::moreButton (row (0)).hasKeyboardFocus (false));

    component.removeFromDesktop();
}
