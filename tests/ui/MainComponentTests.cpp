#include "support/MessagePump.h"
#include "support/Sandbox.h"
#include "support/UnreachableServer.h"
#include "support/Snapshot.h"
#include "install/Locations.h"
#include "look/ButtonStyle.h"
#include "look/ManagerLook.h"
#include "look/Palette.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String dataFolder = "Library/Application Support/Quenlor/Quenlor Plugins";

    struct MainComponentTest : ::testing::Test
    {
        SandboxHome sandbox;
        UnreachableServer unreachable;

        // Lets the load that the constructor started fail (nothing listens),
        // so that it can't replace a catalog a test delivers.
        static void settle (MainComponent& component)
        {
            pumpMessagesUntil ([&] { return ! MainComponentProbe::catalogLoading (component); });
            ASSERT_FALSE (MainComponentProbe::catalogLoading (component));
        }

        static Product product (const juce::String& id, const juce::String& version = "1.0")
        {
            Product p;
            p.id = id;
            p.name = "Product " + id;
            p.version = version;
            p.bundleName = "Bundle" + id;
            return p;
        }

        static CatalogResult catalog (std::initializer_list<Product> items)
        {
            CatalogResult result;
            for (const auto& item : items)
                result.products.add (item);
            return result;
        }

        static juce::Image render (MainComponent& component)
        {
            juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
            juce::Graphics g (image);
            component.paintEntireComponent (g, false);
            return image;
        }
    };
}

TEST_F (MainComponentTest, listStartsBelowTheStripOrThePanel)
{
    MainComponent component;
    component.setSize (760, 560);

    // Logged out: the strip with the prompt.
    EXPECT_EQ (MainComponentProbe::accountBox (component), juce::Rectangle<int> (24, 92, 712, 40));
    EXPECT_EQ (MainComponentProbe::viewport (component).getY(), 144);
    EXPECT_EQ (MainComponentProbe::accountButton (component).getBounds(), juce::Rectangle<int> (612, 22, 84, 32));
    EXPECT_EQ (MainComponentProbe::refreshButton (component).getBounds(), juce::Rectangle<int> (704, 22, 32, 32));

    MainComponentProbe::logIn (component, "token", "someone@example.test");
    EXPECT_EQ (MainComponentProbe::viewport (component).getY(), 92);
    EXPECT_EQ (MainComponentProbe::viewport (component).getBounds(), juce::Rectangle<int> (24, 92, 724, 432));

    component.setAccountStatus ("Checking your account...", MainComponentProbe::Tone::working);
    EXPECT_EQ (MainComponentProbe::viewport (component).getY(), 92);

    MainComponentProbe::waitForCode (component, "123 456");
    EXPECT_EQ (MainComponentProbe::accountBox (component).getHeight(), 78);
    EXPECT_EQ (MainComponentProbe::viewport (component).getY(), 182);
    EXPECT_EQ (MainComponentProbe::accountButton (component).getWidth(), 112);
    EXPECT_EQ (MainComponentProbe::accountButton (component).getButtonText(), "Cancel login");
}

TEST_F (MainComponentTest, rowsAreSizedByTheirLowerSection)
{
    MainComponent component;
    settle (component);
    auto installed = product ("b");
    makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundleb.vst3"), "1.0");

    MainComponentProbe::deliverCatalog (component, "public", catalog ({ product ("a"), installed }));
    auto& rows = MainComponentProbe::rows (component);
    ASSERT_EQ (rows.size(), 2);
    EXPECT_EQ (rows[0]->getBounds(), juce::Rectangle<int> (0, 0, 712, 148));
    EXPECT_EQ (rows[1]->getBounds(), juce::Rectangle<int> (0, 160, 712, 112));
    EXPECT_EQ (MainComponentProbe::list (component).getHeight(), 272);
}

// Each row gets its own copy of the product with the installed state filled
// in; the catalog the component keeps stays as the server sent it.
TEST_F (MainComponentTest, rowsFillInTheInstalledStateOnTheirOwnCopies)
{
    MainComponent component;
    settle (component);
    makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3"), "1.0");

    MainComponentProbe::deliverCatalog (component, "public", catalog ({ product ("a") }));
    ASSERT_EQ (MainComponentProbe::rows (component).size(), 1);
    EXPECT_EQ (ProductRowProbe::product (*MainComponentProbe::rows (component)[0]).installedVersion, "1.0");
    EXPECT_EQ (ProductRowProbe::product (*MainComponentProbe::rows (component)[0]).installedFormats, juce::StringArray ("VST3"));
    EXPECT_TRUE (MainComponentProbe::products (component)[0].installedVersion.isEmpty());
    EXPECT_TRUE (MainComponentProbe::products (component)[0].installedFormats.isEmpty());
}

TEST_F (MainComponentTest, rebuildsWaitForEveryInstall)
{
    MainComponent component;
    settle (component);
    MainComponentProbe::deliverCatalog (component, "public", catalog ({ product ("a"), product ("b") }));
    juce::Component::SafePointer<ProductRow> first (MainComponentProbe::rows (component)[0]);
    auto& installs = ManagerControllerProbe::installs (MainComponentProbe::controller (component));

    InstallsProbe::show (installs, "a", { "Downloading...", 0.5 });
    InstallsProbe::show (installs, "b", { "Starting...", -1.0 });
    component.refresh();
    EXPECT_TRUE (MainComponentProbe::refreshPending (component));
    EXPECT_EQ (MainComponentProbe::rows (component)[0], first.getComponent());
    EXPECT_TRUE (first->isBusy());
    EXPECT_FALSE (MainComponentProbe::refreshButton (component).isEnabled());
    EXPECT_FALSE (MainComponentProbe::accountButton (component).isEnabled());

    InstallsProbe::end (installs, "a");
    pumpPostedMessages();
    EXPECT_EQ (MainComponentProbe::rows (component)[0], first.getComponent());
    EXPECT_FALSE (first->isBusy());
    EXPECT_FALSE (MainComponentProbe::refreshButton (component).isEnabled());

    InstallsProbe::end (installs, "b");
    EXPECT_EQ (MainComponentProbe::rows (component)[0], first.getComponent()) << "the rebuild is posted, never run in the report";
    pumpPostedMessages();
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (MainComponentProbe::rows (component).size(), 2);
    EXPECT_FALSE (MainComponentProbe::refreshPending (component));
    EXPECT_TRUE (MainComponentProbe::refreshButton (component).isEnabled());
    EXPECT_TRUE (MainComponentProbe::accountButton (component).isEnabled());
}

TEST_F (MainComponentTest, notesSurviveRebuildsUntilRefreshIsClicked)
{
    MainComponent component;
    settle (component);

    // Installed and up to date: only a note gives its row a lower section.
    makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundlea.vst3"), "1.0");
    MainComponentProbe::deliverCatalog (component, "public", catalog ({ product ("a") }));
    ASSERT_FALSE (MainComponentProbe::rows (component)[0]->hasLowerSection());

    MainComponentProbe::controller (component).noteArrived ("a", { false, "The download was interrupted." });
    pumpPostedMessages();
    component.refresh();
    ASSERT_EQ (MainComponentProbe::rows (component).size(), 1);
    const auto& row = *MainComponentProbe::rows (component)[0];
    EXPECT_EQ (ProductRowProbe::note (row).text, "The download was interrupted.");
    EXPECT_FALSE (ProductRowProbe::note (row).ok);
    EXPECT_TRUE (row.hasLowerSection());
    EXPECT_EQ (row.getHeight(), 148);

    MainComponentProbe::clickRefresh (component);
    EXPECT_TRUE (MainComponentProbe::notes (component)["a"].text.isEmpty());
    settle (component);
}

TEST_F (MainComponentTest, altClickOnRefreshSwitchesAndRemembersTheChannel)
{
    MainComponent component;
    const auto channelFile = sandbox.home().getChildFile (dataFolder + "/channel");

    MainComponentProbe::clickRefresh (component);
    EXPECT_EQ (MainComponentProbe::channel (component), "public");
    EXPECT_FALSE (channelFile.exists());

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    MainComponentProbe::clickRefresh (component);
    EXPECT_EQ (MainComponentProbe::channel (component), "beta");
    EXPECT_EQ (channelFile.loadFileAsString(), "beta\n");

    MainComponentProbe::clickRefresh (component);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ (MainComponentProbe::channel (component), "public");
    EXPECT_FALSE (channelFile.exists());

    // The loads those clicks started must not outlive the test.
    settle (component);
}

TEST_F (MainComponentTest, lateCatalogForALeftChannelIsDropped)
{
    MainComponent component;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    MainComponentProbe::clickRefresh (component);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    MainComponentProbe::deliverCatalog (component, "public", catalog ({ product ("a") }));
    EXPECT_TRUE (MainComponentProbe::rows (component).isEmpty());

    MainComponentProbe::deliverCatalog (component, "beta", catalog ({ product ("x"), product ("y") }));
    EXPECT_EQ (MainComponentProbe::rows (component).size(), 2);
}

TEST_F (MainComponentTest, errorCardOffersTheNewVersion)
{
    MainComponent component;
    CatalogResult blocked;
    blocked.error = "Quenlor Plugins needs updating: this is version 0.4.2, and version 9.0 or newer is needed.";
    blocked.managerTooOld = true;
    blocked.managerUrl = "https://quenlor.example/download";
    MainComponentProbe::deliverCatalog (component, "public", blocked);

    const auto& button = MainComponentProbe::newVersionButton (component);
    const auto viewport = MainComponentProbe::viewport (component).getBounds();
    const auto cardY = viewport.getY() + (viewport.getHeight() - 128) / 2;
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getButtonText(), "Get the new version");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (64 + (viewport.getWidth() - 92 - 190) / 2, cardY + 94, 190, 34));

    blocked.managerUrl = {};
    MainComponentProbe::deliverCatalog (component, "public", blocked);
    EXPECT_FALSE (button.isVisible());

    CatalogResult announced;
    announced.managerUpdateAvailable = true;
    announced.managerLatest = "0.5";
    announced.managerUrl = "https://quenlor.example/download";
    MainComponentProbe::deliverCatalog (component, "public", announced);
    EXPECT_EQ (button.getButtonText(), "Download");
    EXPECT_EQ (button.getHeight(), 24);
    EXPECT_EQ (button.getY(), 524 + 3);
    EXPECT_TRUE (component.footerText().endsWith ("Version 0.5 is available"));
}

TEST_F (MainComponentTest, headerShowsBadgeAndEmailWhenTheyFit)
{
    // Blends of the badge fill and the avatar fill over the header's background.
    const juce::Colour badge (54, 32, 31), avatar (61, 48, 30);

    const auto countNear = [] (const juce::Image& image, int y, int fromX, int toX, juce::Colour colour)
    {
        int count = 0;

        for (int x = fromX; x < toX; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += std::abs (p.getRed() - colour.getRed()) < 6 && std::abs (p.getGreen() - colour.getGreen()) < 6
                         && std::abs (p.getBlue() - colour.getBlue()) < 6;
        }

        return count;
    };

    MainComponent component;
    MainComponentProbe::logIn (component, "token", "someone@example.test");
    auto image = render (component);
    EXPECT_EQ (countNear (image, 31, 140, 320, badge), 0) << "no badge on the public channel";
    EXPECT_GT (countNear (image, 30, 400, 612, avatar), 10);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    MainComponentProbe::clickRefresh (component);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    MainComponentProbe::logIn (component, "token", "someone@example.test");
    image = render (component);
    keepSnapshot (image, "main-beta-logged-in");
    EXPECT_GT (countNear (image, 31, 140, 320, badge), 30);
    EXPECT_TRUE (component.footerText().contains ("Beta product list"));

    // An address narrower than the label's minimum is not shown, nor its avatar.
    MainComponentProbe::logIn (component, "token", "a@b.c");
    image = render (component);
    EXPECT_EQ (countNear (image, 30, 400, 612, avatar), 0);
}

// "Update all" sits left of the account button in the secondary style, clear
// of the title (and the beta badge) and of the e-mail, at the window's
// normal and narrowest widths; it turns into "Stop" in the same place.
TEST_F (MainComponentTest, updateAllSitsBetweenTheTitleAndTheAccountButton)
{
    const auto outline = juce::Colour (0xff3a3f4a);
    const auto avatar = juce::Colour (61, 48, 30);

    const auto countNear = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                             && std::abs (p.getBlue() - colour.getBlue()) <= tolerance;
            }

        return count;
    };

    struct DrawnInTheLook
    {
        DrawnInTheLook()   { juce::Desktop::getInstance().setDefaultLookAndFeel (&look); }
        ~DrawnInTheLook()  { juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr); }
        ManagerLook look;
    } drawnInTheLook;

    sandbox.writeFile (dataFolder + "/channel", "beta\n");
    MainComponent component;
    settle (component);
    auto result = catalog ({ product ("a", "2.0"), product ("b", "2.0"), product ("c", "2.0") });

    for (const auto& item : result.products)
        makeBundle (Locations::vst3 (item), "1.0");

    MainComponentProbe::deliverCatalog (component, "beta", result);
    MainComponentProbe::logIn (component, "token", "someone.with.a.long.address@example.test");

    auto& button = MainComponentProbe::updateAllButton (component);
    const auto& account = MainComponentProbe::accountButton (component);

    for (const auto width : { 760, 640 })
    {
        component.setSize (width, 560);

        for (const auto running : { false, true })
        {
            SCOPED_TRACE ("width " + juce::String (width) + (running ? ", running" : ""));

            if (running)
                ManagerControllerProbe::beginUpdateAll (MainComponentProbe::controller (component));

            ASSERT_TRUE (button.isVisible());
            EXPECT_EQ (button.getButtonText(), running ? "Stop" : "Update all (3)");
            EXPECT_FALSE (isPrimary (button));
            EXPECT_TRUE (button.isEnabled());
            EXPECT_EQ (button.getRight() + 8, account.getX());
            EXPECT_EQ (button.getY(), account.getY());
            EXPECT_EQ (button.getHeight(), 32);
            EXPECT_GE (button.getX(), MainComponentProbe::titleRight (component) + 16);
            EXPECT_EQ (MainComponentProbe::refreshButton (component).isEnabled(), ! running);

            const auto image = render (component);
            keepSnapshot (image, "update-all-" + juce::String (width) + (running ? "-stop" : ""));
            const auto bounds = button.getBounds();
            EXPECT_GT (countNear (image, bounds.withHeight (1).reduced (20, 0), outline, 4), 20) << "the secondary style's outline";
            EXPECT_GT (countNear (image, bounds.reduced (12, 8), Palette::text, 40), 10) << "its text";
            EXPECT_EQ (countNear (image, bounds.expanded (4, 0), avatar, 5), 0) << "the avatar stays clear of it";

            if (running)
                ManagerControllerProbe::endUpdateAll (MainComponentProbe::controller (component));
        }
    }

    // A click starts it, a second one stops it after its first product.
    auto& controller = MainComponentProbe::controller (component);
    button.onClick();
    EXPECT_TRUE (controller.isUpdatingAll());
    EXPECT_EQ (button.getButtonText(), "Stop");
    button.onClick();
    pumpMessagesUntil ([&] { return ! controller.isUpdatingAll() && ! controller.isAnyInstallRunning(); });
    EXPECT_EQ (button.getButtonText(), "Update all (3)");
    EXPECT_TRUE (controller.noteFor ("a").text.isNotEmpty());
    EXPECT_TRUE (controller.noteFor ("b").text.isEmpty()) << "never started";

    // With one update left there is nothing to update "all" of.
    makeBundle (Locations::vst3 (result.products[0]), "2.0");
    makeBundle (Locations::vst3 (result.products[1]), "2.0");
    MainComponentProbe::deliverCatalog (component, "beta", result);
    EXPECT_FALSE (button.isVisible());
}
