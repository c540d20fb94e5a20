#include "compat/MessageBox.h"
#include "install/Locations.h"
#include "platform/Platform.h"
#include "support/MessagePump.h"
#include "support/ReferenceServer.h"
#include "support/Sandbox.h"
#include "support/UnreachableServer.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
    using Numbering = Platform::MessageBoxNumbering;

    /** Stands in for the system's message boxes, numbering their buttons as
        the given system does, and presses a button when told. */
    struct FakeMessageBox
    {
        explicit FakeMessageBox (Numbering n) : numbering (n)
        {
            JuceCompat::replaceMessageBoxesForTesting (numbering, [this] (const juce::MessageBoxOptions& options,
                                                                          std::function<void (int)> callback)
            {
                buttons.clear();

                for (int i = 0; i < options.getNumButtons(); ++i)
                    buttons.add (options.getButtonText (i));

                answer = std::move (callback);
            });
        }

        ~FakeMessageBox() { JuceCompat::replaceMessageBoxesForTesting (numbering, {}); }

        bool isShown() const { return answer != nullptr; }

        void press (int position)
        {
            const auto last = buttons.size() - 1;
            const auto reported = numbering == Numbering::position ? position
                                : position == last                 ? 0
                                                                   : position + 1;
            std::exchange (answer, nullptr) (reported);
        }

        Numbering numbering;
        juce::StringArray buttons;
        std::function<void (int)> answer;
    };

    struct OpenerSpy
    {
        OpenerSpy()  { Platform::useOpenerForTesting ([this] (const juce::String& address) { opened.add (address); return true; }); }
        ~OpenerSpy() { Platform::useOpenerForTesting ({}); }

        juce::StringArray opened;
    };

    const char* nameOf (Numbering numbering)
    {
        return numbering == Numbering::position ? "numbered by position" : "first button is 1";
    }
}

TEST (ui, uninstallQuestionTrashesOnlyOnUninstall)
{
    UnreachableServer unreachable;

    for (const auto numbering : { Numbering::position, Numbering::firstIsOne })
    {
        for (const auto pressed : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (nameOf (numbering)) + ", button " + juce::String (pressed));
            SandboxHome sandbox;
            Product product;
            product.id = "glass";
            product.name = "Glass Organ";
            product.version = "1.0";
            product.bundleName = "GlassOrgan";
            makeBundle (Locations::au (product), "1.0");
            makeBundle (Locations::vst3 (product), "1.0");

            MainComponent component;
            pumpMessagesUntil ([&] { return ! MainComponentProbe::catalogLoading (component); });
            CatalogResult catalog;
            catalog.products.add (product);
            MainComponentProbe::deliverCatalog (component, "public", catalog);

            FakeMessageBox box (numbering);
            MainComponentProbe::rows (component)[0]->onUninstallChosen();
            ASSERT_TRUE (box.isShown());
            ASSERT_EQ (box.buttons, juce::StringArray ({ "Uninstall", "Cancel" }));
            box.press (pressed);

            const auto uninstalled = pressed == 0;
            EXPECT_NE (Locations::au (product).isDirectory(), uninstalled);
            EXPECT_NE (Locations::vst3 (product).isDirectory(), uninstalled);
            EXPECT_EQ (MainComponentProbe::notes (component)["glass"].text,
                       uninstalled ? "Uninstalled (moved to the Trash)." : "");
        }
    }
}

TEST (ui, loginCodeBoxOpensTheBrowserOrCancelsTheLogin)
{
    SandboxHome sandbox;
    auto& server = ReferenceServer::shared();
    ASSERT_TRUE (server.isRunning());
    server.pointClientHere();

    for (const auto numbering : { Numbering::position, Numbering::firstIsOne })
    {
        for (const auto pressed : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (nameOf (numbering)) + ", button " + juce::String (pressed));
            FakeMessageBox box (numbering);
            OpenerSpy opener;
            MainComponent component;
            // The window waits for its login's poller when it goes.
            MainComponentProbe::controller (component).setLoginPollInterval (std::chrono::milliseconds (10));
            auto& accountButton = MainComponentProbe::accountButton (component);
            ASSERT_EQ (accountButton.getButtonText(), "Log in");

            accountButton.triggerClick();
            pumpMessagesUntil ([&] { return box.isShown(); });
            ASSERT_TRUE (box.isShown());
            ASSERT_EQ (box.buttons, juce::StringArray ({ "Open browser", "Cancel" }));
            box.press (pressed);

            if (pressed == 0)
            {
                ASSERT_EQ (opener.opened.size(), 1);
                EXPECT_TRUE (opener.opened[0].startsWith (server.loginPrefix() + "/"));
                EXPECT_EQ (accountButton.getButtonText(), "Cancel login");
            }
            else
            {
                EXPECT_TRUE (opener.opened.isEmpty());
                EXPECT_EQ (accountButton.getButtonText(), "Log in");
            }
        }
    }
}
