#include "controller/ManagerController.h"
#include "install/BundleVersion.h"
#include "install/Locations.h"
#include "support/MessagePump.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

// "Update all" through the controller, with real install jobs against the
// reference server's sample shop: Glass Organ and Tidal Delay a version
// behind, Ember Drive only under its earlier name.
namespace
{
    struct updateAll : ReferenceServerTest
    {
        void SetUp() override
        {
            ReferenceServerTest::SetUp();
            controller.loadCatalog();
            pumpMessagesUntil ([&] { return ! controller.isCatalogLoading(); });
            ASSERT_EQ (controller.getCatalog().error, "");

            for (const auto& product : controller.getCatalog().products)
            {
                if (product.id == "glass-organ" || product.id == "tidal-delay")
                {
                    makeBundle (Locations::au (product), "1.0.0");
                    makeBundle (Locations::vst3 (product), "1.0.0");
                }
            }

            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/EmberDrive.vst3"), "3.0.1");

            controller.onInstallChanged = [this] (const juce::String& productId)
            {
                if (controller.isInstalling (productId) && ! started.contains (productId))
                {
                    started.add (productId);
                    waitingAtStarts.add (waitingIds());
                }

                int running = 0;

                for (const auto& product : controller.getCatalog().products)
                    running += controller.isInstalling (product.id) ? 1 : 0;

                mostAtOnce = juce::jmax (mostAtOnce, running);
            };

            controller.onUpdateAllChanged = [this]
            {
                const auto remaining = controller.isUpdatingAll() ? controller.updateAllRemaining() : 0;

                if (counts.isEmpty() || counts.getLast() != remaining)
                    counts.add (remaining);
            };
        }

        void TearDown() override
        {
            reference->post ("/test/release-download", juce::var (new juce::DynamicObject()));
            ReferenceServerTest::TearDown();
        }

        void waitForTheEnd()
        {
            pumpMessagesUntil ([&] { return ! controller.isUpdatingAll() && ! controller.isAnyInstallRunning(); });
            ASSERT_FALSE (controller.isUpdatingAll());
        }

        juce::String installedVersion (const juce::String& productId) const
        {
            for (const auto& product : controller.getCatalog().products)
                if (product.id == productId)
                    return readBundleVersion (Locations::vst3 (product));

            return {};
        }

        juce::String waitingIds() const
        {
            juce::StringArray ids;

            for (const auto& product : controller.getCatalog().products)
                if (controller.isWaitingToUpdate (product.id))
                    ids.add (product.id);

            return ids.joinIntoString (" ");
        }

        juce::StringArray idsOf (const juce::Array<Product>& products) const
        {
            juce::StringArray ids;

            for (const auto& product : products)
                ids.add (product.id);

            return ids;
        }

        SandboxHome sandbox;
        ManagerController controller { {}, "public" };
        juce::StringArray started;
        juce::StringArray waitingAtStarts;
        juce::Array<int> counts;
        int mostAtOnce = 0;
    };
}

TEST_F (updateAll, runsOneAfterAnotherInCatalogOrderAndGoesOnAfterAFailure)
{
    // Glass Organ's fingerprint no longer matches its package: it fails.
    auto catalog = controller.getCatalog();
    catalog.products.getReference (0).sha256 = juce::String::repeatedString ("0", 64);
    ASSERT_EQ (catalog.products[0].id, "glass-organ");
    ManagerControllerProbe::deliverCatalog (controller, "public", catalog);

    const juce::StringArray expected { "glass-organ", "tidal-delay", "ember-drive" };
    EXPECT_EQ (idsOf (controller.productsToUpdate()), expected);

    controller.startUpdateAll();
    EXPECT_TRUE (controller.isUpdatingAll());
    waitForTheEnd();

    EXPECT_EQ (started, expected);
    EXPECT_EQ (waitingAtStarts, juce::StringArray ({ "tidal-delay ember-drive", "ember-drive", "" }));
    EXPECT_EQ (mostAtOnce, 1);
    EXPECT_EQ (counts, juce::Array<int> ({ 3, 2, 1, 0 }));

    EXPECT_FALSE (controller.noteFor ("glass-organ").ok);
    EXPECT_TRUE (controller.noteFor ("tidal-delay").ok) << controller.noteFor ("tidal-delay").text;
    EXPECT_TRUE (controller.noteFor ("ember-drive").ok) << controller.noteFor ("ember-drive").text;
    EXPECT_EQ (installedVersion ("glass-organ"), "1.0.0");
    EXPECT_EQ (installedVersion ("tidal-delay"), "1.4.2");
    EXPECT_EQ (idsOf (controller.productsToUpdate()), juce::StringArray ("glass-organ"));
}

TEST_F (updateAll, stopEndsTheRunningUpdateAsACancelAndStartsNoMore)
{
    reference->post ("/test/hold-download", juce::JSON::parse (R"({"bytes": 65536, "file": "TidalDelay-1.4.2.zip"})"));

    controller.startUpdateAll();
    pumpMessagesUntil ([&] { return static_cast<bool> (reference->get ("/test/hold-download")["holding"]); });
    ASSERT_TRUE (controller.isInstalling ("tidal-delay"));
    EXPECT_EQ (controller.updateAllRemaining(), 2);

    controller.stopUpdateAll();
    EXPECT_EQ (waitingIds(), "") << "Ember Drive waits no more";
    waitForTheEnd();

    EXPECT_EQ (started, juce::StringArray ({ "glass-organ", "tidal-delay" }));
    EXPECT_TRUE (controller.noteFor ("glass-organ").ok);
    EXPECT_EQ (controller.noteFor ("tidal-delay").text, "Cancelled.");
    EXPECT_EQ (installedVersion ("glass-organ"), "2.1.0");
    EXPECT_EQ (installedVersion ("tidal-delay"), "1.0.0") << "left as it was";
    EXPECT_TRUE (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/EmberDrive.vst3").isDirectory());
    EXPECT_EQ (counts.getLast(), 0);
    EXPECT_EQ (idsOf (controller.productsToUpdate()), juce::StringArray ({ "tidal-delay", "ember-drive" }));
}

TEST_F (updateAll, needsTwoProductsWithUpdatesAndNoInstallRunning)
{
    reference->post ("/test/hold-download", juce::JSON::parse (R"({"bytes": 65536})"));
    controller.startInstall (controller.productsToUpdate()[0]);
    controller.startUpdateAll();
    EXPECT_FALSE (controller.isUpdatingAll()) << "an install runs";
    controller.cancelInstall ("glass-organ");
    reference->post ("/test/release-download", juce::var (new juce::DynamicObject()));
    waitForTheEnd();

    for (const auto& product : controller.getCatalog().products)
        if (product.id == "glass-organ" || product.id == "tidal-delay")
            for (const auto& bundle : { Locations::au (product), Locations::vst3 (product) })
                makeBundle (bundle, product.version);

    ASSERT_EQ (controller.productsToUpdate().size(), 1);
    controller.startUpdateAll();
    EXPECT_FALSE (controller.isUpdatingAll());
    EXPECT_FALSE (controller.isAnyInstallRunning());
    EXPECT_TRUE (counts.isEmpty());
}
