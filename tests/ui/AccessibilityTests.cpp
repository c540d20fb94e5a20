#include "look/ManagerLook.h"
#include "support/MessagePump.h"
#include "support/Sandbox.h"
#include "support/UnreachableServer.h"
#include "support/Snapshot.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

namespace
{
    // JUCE gives accessibility handlers only to components in a window on
    // the desktop, so the component is put on one.
    class accessibility : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Components/TidalDelay.component"), "1.3.0");
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/TidalDelay.vst3"), "1.3.0");
            makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/EmberDrive.vst3"), "3.0.1");
            makeBundle (sandbox.home().getChildFile ("Applications/EmberDrive.app"), "3.0.1");

            window = std::make_unique<MainComponent>();
            pumpMessagesUntil ([this] { return ! MainComponentProbe::catalogLoading (*window); });

            CatalogResult catalog;
            catalog.products.add (product ("glass", "Glass Organ", "GlassOrgan", "2.1.0"));
            catalog.products.add (product ("tidal", "Tidal Delay", "TidalDelay", "1.4.2"));
            catalog.products.add (product ("ember", "Ember Drive", "EmberDrive", "3.0.1"));
            MainComponentProbe::deliverCatalog (*window, "public", catalog);

            window->setVisible (true);
            window->addToDesktop (0);
        }

        void TearDown() override
        {
            window = nullptr;
            juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        }

        static Product product (const juce::String& id, const juce::String& name, const juce::String& bundle,
                                const juce::String& version)
        {
            Product p;
            p.id = id;
            p.name = name;
            p.bundleName = bundle;
            p.version = version;
            return p;
        }

        /** Keyboard focus goes only to a window that the system has focused. */
        void focusWindow() const
        {
            window->toFront (true);
            pumpMessagesUntil ([this] { return window->getPeer()->isFocused(); });
            ASSERT_TRUE (window->getPeer()->isFocused());
        }

        ProductRow& row (int index) const    { return *MainComponentProbe::rows (*window)[index]; }

        /** What a screen reader is told about the row besides its title. */
        static juce::String descriptionOf (juce::Component& component)
        {
            auto* handler = component.getAccessibilityHandler();
            return handler != nullptr ? handler->getDescription() : juce::String ("(no handler)");
        }

        /** The title a screen reader gives the control that has the keyboard focus. */
        static juce::String focusedTitle()
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* handler = focused != nullptr ? focused->getAccessibilityHandler() : nullptr;
            return handler != nullptr ? handler->getTitle() : juce::String ("(nothing)");
        }

        SandboxHome sandbox;
        UnreachableServer unreachable;
        ManagerLook look;
        std::unique_ptr<MainComponent> window;
    };
}

TEST_F (accessibility, everyControlHasATitleAndARole)
{
    using Role = juce::AccessibilityRole;
    const struct { juce::Component* control; const char* title; Role role; } cases[] {
        { &MainComponentProbe::refreshButton (*window),   "Refresh",                                   Role::button },
        { &MainComponentProbe::accountButton (*window),   "Log in",                                    Role::button },
        { &ProductRowProbe::mainButton (row (0)),         "Install, Glass Organ",                      Role::button },
        { &ProductRowProbe::appToggle (row (0)),          "Also install standalone app, Glass Organ",  Role::toggleButton },
        { &ProductRowProbe::mainButton (row (1)),         "Update, Tidal Delay",                       Role::button },
        { &ProductRowProbe::moreButton (row (1)),         "More, Tidal Delay",                         Role::button },
        { &ProductRowProbe::openAppButton (row (2)),      "Open app, Ember Drive",                     Role::button },
        { &row (2),                                       "Ember Drive",                               Role::group },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* handler = c.control->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getRole(), c.role);
    }

    auto* more = ProductRowProbe::moreButton (row (1)).getAccessibilityHandler();
    ASSERT_NE (more, nullptr);
    EXPECT_EQ (more->getHelp(), "More") << "the tooltip stays the help text";
}

TEST_F (accessibility, eachRowDescribesVersionStateAndNote)
{
    EXPECT_EQ (descriptionOf (row (0)), "Version 2.1.0. Not installed");
    EXPECT_EQ (descriptionOf (row (1)), "Version 1.3.0, AU, VST3. Update available: 1.4.2");
    EXPECT_EQ (descriptionOf (row (2)), "Version 3.0.1, VST3, App. Up to date");

    ProductRowProbe::setBusy (row (0), true, "Downloading...");
    EXPECT_EQ (descriptionOf (row (0)), "Version 2.1.0. Not installed. Downloading...");
    ProductRowProbe::setBusy (row (0), false, {});

    MainComponentProbe::controller (*window).noteArrived (ProductRowProbe::product (row (1)).id, { false, "The download was interrupted." });
    pumpMessagesUntil ([this] { return row (1).hasLowerSection() && MainComponentProbe::rows (*window).size() == 3
                                       && descriptionOf (row (1)).contains ("interrupted"); });
    EXPECT_EQ (descriptionOf (row (1)),
               "Version 1.3.0, AU, VST3. Update available: 1.4.2. The download was interrupted.");
}

TEST_F (accessibility, tabMovesThroughHeaderAndRowsInReadingOrder)
{
    auto& viewport = MainComponentProbe::viewport (*window);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    focusWindow();

    MainComponentProbe::accountButton (*window).grabKeyboardFocus();
    juce::StringArray order { focusedTitle() };

    for (int i = 0; i < 8; ++i)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        order.add (focusedTitle());

        if (order.strings.getLast() == "Open app, Ember Drive")
            EXPECT_EQ (viewport.getViewArea().getBottom(), row (2).getBottom()) << "the focused row scrolls into view";
    }

    EXPECT_EQ (order, juce::StringArray ({ "Log in", "Refresh",
                                           "Install, Glass Organ", "Also install standalone app, Glass Organ",
                                           "Update, Tidal Delay", "More, Tidal Delay",
                                           "Open app, Ember Drive", "More, Ember Drive",
                                           "Log in" }));

    // Going back to the first row scrolls it back into view.
    ProductRowProbe::appToggle (row (0)).grabKeyboardFocus();
    EXPECT_EQ (viewport.getViewPositionY(), 0);
}

TEST_F (accessibility, theFocusedControlShowsARingInTheAccentColour)
{
    const auto render = [this]
    {
        juce::Image image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        juce::Graphics g (image);
        window->paintEntireComponent (g, false);
        return image;
    };

    const auto isAccent = [] (juce::Colour pixel)
    {
        return std::abs (pixel.getRed() - 0xf2) < 24 && std::abs (pixel.getGreen() - 0xa9) < 24 && std::abs (pixel.getBlue() - 0x3b) < 24;
    };

    // The refresh button is at (704, 22), 32 by 32; the ring 4 pixels outside it.
    EXPECT_FALSE (isAccent (render().getPixelAt (701, 38)));

    focusWindow();
    MainComponentProbe::refreshButton (*window).grabKeyboardFocus();
    pumpMessagesUntil ([&] { return isAccent (render().getPixelAt (701, 38)); });
    const auto focused = render();
    keepSnapshot (focused, "focus-ring");
    EXPECT_TRUE (isAccent (focused.getPixelAt (701, 38)));   // left edge
    EXPECT_TRUE (isAccent (focused.getPixelAt (720, 19)));   // top edge
    EXPECT_FALSE (isAccent (focused.getPixelAt (697, 38)));  // outside it

    // A click on a button doesn't move the focus, so the ring never follows the mouse.
    EXPECT_FALSE (MainComponentProbe::accountButton (*window).getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (ProductRowProbe::mainButton (row (0)).getMouseClickGrabsKeyboardFocus());
}
