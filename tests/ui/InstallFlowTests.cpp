#include "install/InstallJob.h"
#include "install/InstalledProducts.h"
#include "install/Locations.h"
#include "install/WorkFolderLock.h"
#include "look/Palette.h"
#include "support/LoggedOutcomes.h"
#include "support/MessagePump.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"
#include "support/Snapshot.h"
#include "ui/Probes.h"

// An install as the user runs it: a click on a row's button, the progress
// the controller reports, and the note under the rebuilt row; and the window
// closed while the install runs.
namespace
{
    class installFlow : public ReferenceServerTest
    {
    protected:
        SandboxHome sandbox;

        static std::unique_ptr<MainComponent> openWindow()
        {
            auto component = std::make_unique<MainComponent>();
            pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (*component); });
            return component;
        }

        static ProductRow* rowOf (MainComponent& component, const juce::String& productId)
        {
            for (auto* row : MainComponentProbe::rows (component))
                if (row->getProduct().id == productId)
                    return row;

            return nullptr;
        }

        static Product glassOrgan (MainComponent& component)
        {
            for (const auto& product : MainComponentProbe::products (component))
                if (product.id == "glass-organ")
                    return product;

            return {};
        }

        /** The product's row once the rebuild after its note has made it again. */
        static ProductRow& rowWithNote (MainComponent& component, const juce::String& productId,
                                        const std::function<bool (const Note&)>& wanted)
        {
            pumpMessagesUntil ([&]
            {
                const auto* row = rowOf (component, productId);
                return row != nullptr && ! row->isBusy() && wanted (ProductRowProbe::note (*row)) && ! MainComponentProbe::loading (component);
            });

            auto* row = rowOf (component, productId);
            EXPECT_NE (row, nullptr);
            return *row;
        }
    };
}

// A check in the window names what it found, as the program's does, and
// offers Repair; the repair is called one in the row's note and in the log.
TEST_F (installFlow, verifyNamesWhatChangedAndRepairIsCalledARepair)
{
    auto window = openWindow();
    auto& controller = MainComponentProbe::controller (*window);
    const auto product = glassOrgan (*window);
    ProductRowProbe::mainButton (*rowOf (*window, product.id)).triggerClick();
    rowWithNote (*window, product.id, [] (const Note& note) { return note.text.startsWith ("Installed version"); });

    // One file gone, one changed with its size kept: only a full check sees the change.
    const auto vst3 = Locations::vst3 (product);
    ASSERT_TRUE (vst3.getChildFile ("Contents/Info.plist").deleteFile());
    {
        juce::FileOutputStream executable (vst3.getChildFile ("Contents/MacOS/Glass Organ"));
        ASSERT_TRUE (executable.openedOk() && executable.getPosition() > 0);
        ASSERT_TRUE (executable.setPosition (0) && executable.write ("\x01", 1));
    }

    controller.startVerify (rowOf (*window, product.id)->getProduct());
    auto& damaged = rowWithNote (*window, product.id, [] (const Note& note) { return ! note.ok; });
    EXPECT_EQ (ProductRowProbe::note (damaged).text,
               "1 file missing, 1 changed: Glass Organ.vst3/Contents/Info.plist, Glass Organ.vst3/Contents/MacOS/Glass Organ.");
    EXPECT_TRUE (ProductRowProbe::offersRepair (damaged));

    damaged.setSize (700, 148);
    const auto image = damaged.createComponentSnapshot (damaged.getLocalBounds());
    keepSnapshot (image, "row-verified-damaged");
    const auto dot = image.getPixelAt (22, 127);
    EXPECT_LT (std::abs (dot.getRed() - Palette::error.getRed()) + std::abs (dot.getGreen() - Palette::error.getGreen())
                   + std::abs (dot.getBlue() - Palette::error.getBlue()), 36)
        << "the note's dot is " << dot.toDisplayString (true) << ", not the failure colour";

    controller.startRepair (damaged.getProduct());
    auto& repaired = rowWithNote (*window, product.id, [] (const Note& note) { return note.text.startsWith ("Repaired"); });
    EXPECT_EQ (ProductRowProbe::note (repaired).text, "Repaired: version 2.1.0 is back as it was installed.");
    EXPECT_FALSE (ProductRowProbe::offersRepair (repaired));

    const auto logged = loggedOutcomes (1)[0];
    EXPECT_TRUE (logged.startsWith ("repair  glass-organ  2.1.0  ")) << logged;
    EXPECT_TRUE (logged.endsWith ("  ok  Repaired: version 2.1.0 is back as it was installed.")) << logged;
}

TEST_F (installFlow, aClickOnInstallEndsInTheNoteOfTheRebuiltRow)
{
    auto window = openWindow();
    auto* row = rowOf (*window, "glass-organ");
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (ProductRowProbe::mainButton (*row).getButtonText(), "Install");
    juce::Component::SafePointer<ProductRow> clicked (row);

    ProductRowProbe::mainButton (*row).triggerClick();
    pumpMessagesUntil ([&] { return clicked != nullptr && clicked->isBusy(); });
    ASSERT_NE (clicked.getComponent(), nullptr);
    EXPECT_FALSE (ProductRowProbe::mainButton (*clicked).isVisible());
    EXPECT_FALSE (MainComponentProbe::refreshButton (*window).isEnabled());
    EXPECT_FALSE (MainComponentProbe::accountButton (*window).isEnabled());

    // The rebuild after the note replaces the row.
    pumpMessagesUntil ([&] { return clicked == nullptr && ! MainComponentProbe::loading (*window); });
    ASSERT_EQ (clicked.getComponent(), nullptr);
    row = rowOf (*window, "glass-organ");
    ASSERT_NE (row, nullptr);

    const auto& note = ProductRowProbe::note (*row);
    EXPECT_TRUE (note.ok) << note.text;
    EXPECT_TRUE (note.text.startsWith ("Installed version 2.1.0.")) << note.text;
    EXPECT_EQ (row->getProduct().installedVersion, "2.1.0");
    EXPECT_FALSE (ProductRowProbe::mainButton (*row).isVisible()) << "up to date now";
    EXPECT_TRUE (Locations::vst3 (glassOrgan (*window)).isDirectory());
    EXPECT_TRUE (MainComponentProbe::refreshButton (*window).isEnabled());

    // Recorded, so that it can be listed and uninstalled without the catalog.
    const auto recorded = InstalledProducts::recorded();
    ASSERT_EQ (recorded.size(), 1);
    EXPECT_EQ (recorded[0].id, "glass-organ");
    EXPECT_EQ (recorded[0].version, "2.1.0");
}

TEST_F (installFlow, closingTheWindowMidInstallStopsAndWaitsForIt)
{
    auto window = openWindow();
    const auto product = glassOrgan (*window);
    auto* row = rowOf (*window, product.id);
    ASSERT_NE (row, nullptr);

    ASSERT_TRUE (reference->setFault ("slow-download"));
    ProductRowProbe::mainButton (*row).triggerClick();
    auto& controller = MainComponentProbe::controller (*window);
    pumpMessagesUntil ([&]
    {
        const auto progress = controller.installProgress (product.id);
        return controller.noteFor (product.id).text.isNotEmpty()
            || (progress.has_value() && progress->text.startsWith ("Downloading"));
    });
    ASSERT_TRUE (controller.isInstalling (product.id)) << controller.noteFor (product.id).text;

    window.reset();

    // Gone with the window: nothing placed, and its work folder free for the next install.
    EXPECT_FALSE (Locations::vst3 (product).exists());
    EXPECT_FALSE (Locations::au (product).exists());
    const WorkFolderLock lock (InstallJob::workFolderFor (product.id), false);
    EXPECT_TRUE (lock.isHeld() || ! InstallJob::workFolderFor (product.id).exists());

    // What the job posted on its way out finds nobody, and harms nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

// Installed without the app its package holds, the row offers the app by the
// same tick box, clear; ticking it adds the app, and "Open app" takes its place.
TEST_F (installFlow, tickingTheAppBoxOfAnInstalledCopyAddsTheApp)
{
    auto window = openWindow();
    const auto product = glassOrgan (*window);
    auto* row = rowOf (*window, product.id);
    ASSERT_NE (row, nullptr);
    ProductRowProbe::appToggle (*row).triggerClick();
    ProductRowProbe::mainButton (*row).triggerClick();
    auto& withoutApp = rowWithNote (*window, product.id, [] (const Note& note) { return note.text.startsWith ("Installed version"); });
    ASSERT_FALSE (Locations::app (product).exists());

    auto& toggle = ProductRowProbe::appToggle (withoutApp);
    ASSERT_TRUE (toggle.isVisible());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (ProductRowProbe::openAppButton (withoutApp).isVisible());
    ASSERT_TRUE (withoutApp.hasLowerSection());

    // Drawn at the list's width: inside the card's lower section, clear of the buttons and the note.
    withoutApp.setSize (700, 148);
    const auto box = toggle.getBounds();
    EXPECT_TRUE (withoutApp.getLocalBounds().reduced (1).contains (box)) << box.toString();
    EXPECT_FALSE (box.intersects (ProductRowProbe::moreButton (withoutApp).getBounds()));
    EXPECT_GE (box.getY(), 107) << "below the divider";
    EXPECT_GT (box.getX(), 700 - 18 - 220) << "right of the note";

    const auto image = withoutApp.createComponentSnapshot (withoutApp.getLocalBounds());
    keepSnapshot (image, "row-installed-without-app");
    int bright = 0;

    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++bright;

    EXPECT_GT (bright, 40) << "the box and its label are drawn";

    juce::Component::SafePointer<ProductRow> ticked (&withoutApp);
    toggle.triggerClick();
    pumpMessagesUntil ([&] { return ticked == nullptr; });
    auto& withApp = rowWithNote (*window, product.id, [] (const Note& note) { return note.text.isNotEmpty(); });
    EXPECT_TRUE (ProductRowProbe::note (withApp).ok) << ProductRowProbe::note (withApp).text;
    EXPECT_TRUE (Locations::app (product).isDirectory());
    EXPECT_FALSE (ProductRowProbe::appToggle (withApp).isVisible());
    EXPECT_TRUE (ProductRowProbe::openAppButton (withApp).isVisible());
}
