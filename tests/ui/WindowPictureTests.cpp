#include "install/DownloadStatus.h"
#include "look/ManagerLook.h"
#include "support/MessagePump.h"
#include "support/ReferencePicture.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

// The whole window, rendered in the states a user meets, against committed
// reference pictures. Regenerate them with scripts/update-pictures.sh.
namespace
{
    const juce::String dataFolder = "Library/Application Support/Quenlor/Quenlor Plugins";

    class windowPictures : public ReferenceServerTest
    {
    protected:
        void SetUp() override
        {
            ReferenceServerTest::SetUp();
            juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
        }

        void TearDown() override
        {
            juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
            ReferenceServerTest::TearDown();
        }

        /** Tidal Delay one version behind, Ember Drive up to date with its
            app, Glass Organ not installed. */
        void installSomeProducts() const
        {
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Components/Tidal Delay.component"), "1.3.0");
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Tidal Delay.vst3"), "1.3.0");
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Components/Ember Drive.component"), "3.0.1");
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Ember Drive.vst3"), "3.0.1");
            makeBundle (sandbox.home().getChildFile ("Applications/Ember Drive.app"), "3.0.1");
        }

        /** Glass Organ and Tidal Delay a version behind, Ember Drive under
            its earlier name: three products to update. */
        void installThreeOutdatedProducts() const
        {
            for (const auto* name : { "Glass Organ", "Tidal Delay" })
            {
                makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Components/" + juce::String (name) + ".component"), "1.0.0");
                makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/" + juce::String (name) + ".vst3"), "1.0.0");
            }

            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/EmberDrive.vst3"), "3.0.1");
        }

        void storeSession (const juce::String& token) const
        {
            sandbox.writeFile (dataFolder + "/session", token);
        }

        /** Opens the window and waits until its catalog and account loads are over. */
        static std::unique_ptr<MainComponent> openWindow()
        {
            auto component = std::make_unique<MainComponent>();
            pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (*component); });
            EXPECT_FALSE (MainComponentProbe::loading (*component));
            return component;
        }

        static juce::Image render (MainComponent& component)
        {
            juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
            juce::Graphics g (image);
            component.paintEntireComponent (g, false);
            return image;
        }

        /** Replaces a field of the shop's public catalog source for the
            length of a test; the server reads the source on every request. */
        struct ShopChange
        {
            ShopChange (const juce::String& field, const juce::var& value)
                : source (reference->dataFolder().getChildFile ("products/public.json")),
                  original (source.loadFileAsString())
            {
                auto catalog = juce::JSON::parse (original);
                catalog.getDynamicObject()->setProperty (field, value);
                source.replaceWithText (juce::JSON::toString (catalog));
            }

            ~ShopChange()  { source.replaceWithText (original); }

            juce::File source;
            juce::String original;
        };

        SandboxHome sandbox;
        ManagerLook look;
    };
}

TEST_F (windowPictures, loggedOutWithProducts)
{
    installSomeProducts();
    auto window = openWindow();
    ASSERT_EQ (MainComponentProbe::rows (*window).size(), 3);
    EXPECT_TRUE (matchesReferencePicture (render (*window), "logged-out-with-products"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, loggedInOnTheBetaChannel)
{
    installSomeProducts();
    storeSession (reference->logIn());
    sandbox.writeFile (dataFolder + "/channel", "beta\n");
    auto window = openWindow();
    ASSERT_EQ (MainComponentProbe::rows (*window).size(), 4);
    EXPECT_TRUE (matchesReferencePicture (render (*window), "logged-in-beta"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, loginCodePanel)
{
    auto window = openWindow();
    // The server's codes are random; the picture needs a fixed one.
    MainComponentProbe::waitForCode (*window, "482 913");
    EXPECT_TRUE (matchesReferencePicture (render (*window), "login-code"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, errorStatusStrip)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (reference->endSession (session));
    storeSession (session);
    auto window = openWindow();
    EXPECT_TRUE (matchesReferencePicture (render (*window), "error-strip"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, blockingErrorCard)
{
    ASSERT_TRUE (reference->setFault ("min-manager"));
    auto window = openWindow();
    EXPECT_TRUE (matchesReferencePicture (render (*window), "new-version-needed"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, updateAnnouncedInTheFooter)
{
    const ShopChange announced ("managerLatest", "0.5.0");
    auto window = openWindow();
    EXPECT_TRUE (matchesReferencePicture (render (*window), "update-announced"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, loading)
{
    ASSERT_TRUE (reference->setFault ("no-answer"));
    MainComponent window;
    EXPECT_TRUE (matchesReferencePicture (render (window), "loading"));

    reference->setFault ("");
    pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (window); });
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, noProducts)
{
    const ShopChange empty ("products", juce::Array<juce::var>());
    auto window = openWindow();
    EXPECT_TRUE (matchesReferencePicture (render (*window), "no-products"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, rowBusyWithProgress)
{
    installSomeProducts();
    auto window = openWindow();
    ASSERT_EQ (MainComponentProbe::rows (*window).size(), 3);

    // A real download's fractions depend on timing; the picture needs a fixed one.
    auto& row = *MainComponentProbe::rows (*window)[0];
    ProductRowProbe::setBusy (row, true, "Downloading...");
    ProductRowProbe::setProgress (row, 0.42);
    EXPECT_TRUE (matchesReferencePicture (render (*window), "installing"));
    ProductRowProbe::setBusy (row, false, {});
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, rowDownloadingWithTheTimeLeft)
{
    installSomeProducts();
    auto window = openWindow();
    ASSERT_EQ (MainComponentProbe::rows (*window).size(), 3);

    auto& row = *MainComponentProbe::rows (*window)[0];
    constexpr juce::int64 mb = 1024 * 1024;
    ProductRowProbe::setBusy (row, true, downloadStatusText (120 * mb, 480 * mb, 118.0));
    ProductRowProbe::setProgress (row, 0.25);
    EXPECT_TRUE (matchesReferencePicture (render (*window), "downloading"));
    ProductRowProbe::setBusy (row, false, {});
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

// At the window's normal width and at its narrowest, between the e-mail and
// the account button.
TEST_F (windowPictures, updateAllInTheHeader)
{
    installThreeOutdatedProducts();
    storeSession (reference->logIn());
    auto window = openWindow();
    ASSERT_EQ (MainComponentProbe::updateAllButton (*window).getButtonText(), "Update all (3)");
    EXPECT_TRUE (matchesReferencePicture (render (*window), "update-all"));

    window->setSize (640, 560);
    EXPECT_TRUE (matchesReferencePicture (render (*window), "update-all-narrowest"));
    QUENLOR_PICTURE_PIXELS_COMPARED();
}

TEST_F (windowPictures, stopWhileUpdatingAll)
{
    installThreeOutdatedProducts();
    storeSession (reference->logIn());
    auto window = openWindow();
    auto& controller = MainComponentProbe::controller (*window);
    ManagerControllerProbe::beginUpdateAll (controller);

    auto& row = *MainComponentProbe::rows (*window)[0];
    ProductRowProbe::setBusy (row, true, "Downloading...");
    ProductRowProbe::setProgress (row, 0.42);
    ASSERT_EQ (MainComponentProbe::updateAllButton (*window).getButtonText(), "Stop");
    EXPECT_TRUE (matchesReferencePicture (render (*window), "update-all-stop"));

    window->setSize (640, 560);
    EXPECT_TRUE (matchesReferencePicture (render (*window), "update-all-stop-narrowest"));

    // The rows waiting their turn offer nothing to start, and say that they
    // wait where their buttons were, in the muted text of a status.
    window->setSize (760, 560);
    const auto& rows = MainComponentProbe::rows (*window);
    const auto isMuted = [] (juce::Colour pixel) { return pixel.getBrightness() > 0.35f && pixel.getSaturation() < 0.2f; };

    for (auto* waiting : { rows[1], rows[2] })
    {
        SCOPED_TRACE (waiting->getTitle());
        EXPECT_TRUE (waiting->isWaiting());
        EXPECT_FALSE (ProductRowProbe::mainButton (*waiting).isVisible());
        EXPECT_FALSE (ProductRowProbe::moreButton (*waiting).isVisible());
        EXPECT_TRUE (waiting->getDescription().contains (juce::String::fromUTF8 ("Waiting to update\xe2\x80\xa6")));

        const auto image = waiting->createComponentSnapshot (waiting->getLocalBounds());
        const auto buttons = ProductRowProbe::mainButton (*waiting).getBounds().getUnion (ProductRowProbe::moreButton (*waiting).getBounds());
        auto accent = 0, text = 0;

        for (int y = buttons.getY(); y < buttons.getBottom(); ++y)
        {
            for (int x = buttons.getX(); x < buttons.getRight(); ++x)
            {
                accent += image.getPixelAt (x, y).getHue() > 0.08f && image.getPixelAt (x, y).getSaturation() > 0.6f ? 1 : 0;
                text += isMuted (image.getPixelAt (x, y)) ? 1 : 0;
            }
        }

        EXPECT_EQ (accent, 0) << "an Update button is drawn";
        EXPECT_GT (text, 40) << "no text where the buttons were";
    }

    // Stopped, they offer Update again, in place.
    ProductRowProbe::setBusy (row, false, {});
    ManagerControllerProbe::endUpdateAll (controller);

    for (auto* stopped : { rows[1], rows[2] })
    {
        EXPECT_FALSE (stopped->isWaiting());
        EXPECT_TRUE (ProductRowProbe::mainButton (*stopped).isVisible());
    }
    QUENLOR_PICTURE_PIXELS_COMPARED();
}
