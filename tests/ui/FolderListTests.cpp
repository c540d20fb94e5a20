#include "catalog/CatalogFetch.h"
#include "install/OfflineFolder.h"
#include "install/ProductState.h"
#include "look/Fonts.h"
#include "look/ManagerLook.h"
#include "look/Palette.h"
#include "look/TextStyles.h"
#include "support/MessagePump.h"
#include "support/PeerInput.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"
#include "support/Snapshot.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** The centre of the dot of the pill that follows the state pill, in the
        row's own coordinates (a row at least 112 high). */
    juce::Point<int> secondPillDot (const ProductRow& row)
    {
        const auto stateWidth = Fonts::widthOf (Quenlor::textOptions (12.0f, Quenlor::Weight::medium),
                                                stateText (ProductRowProbe::product (row))) + 32.0f;
        return { juce::roundToInt (110.0f + stateWidth + 8.0f + 13.0f), 76 - 5 + 11 };
    }

    class folderList : public ReferenceServerTest
    {
    protected:
        // Drawn in the look the window has, so that its pictures show it.
        folderList()            { juce::Desktop::getInstance().setDefaultLookAndFeel (&look); }
        ~folderList() override  { juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr); }

        /** A folder made by `download glass-organ tidal-delay`: the whole
            list, and two of its three packages. */
        juce::File makeFolder()
        {
            const auto online = fetchCatalog ("public");
            EXPECT_TRUE (online.error.isEmpty()) << online.error;
            const auto folder = sandbox.makeFolder ("Studio Installers");
            EXPECT_TRUE (OfflineFolder::writeCatalog (folder, "public", online.envelope).wasOk());

            for (const auto& product : online.products)
            {
                if (product.id == "ember-drive")
                    continue;

                const auto target = OfflineFolder::packageFile (folder, product.sha256);
                target.getParentDirectory().createDirectory();
                EXPECT_TRUE (reference->packageFile (juce::URL (product.downloadUrl).getFileName()).copyFileTo (target));
            }

            return folder;
        }

        /** The window on the desktop, with its list loaded, and the folder
            chooser answered with the folder. */
        void openWindow (MainComponent& component, const juce::File& folder)
        {
            component.setSize (760, 560);
            component.setVisible (true);
            component.addToDesktop (0);
            pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (component) && MainComponentProbe::rows (component).size() == 3; });
            MainComponentProbe::answerFolderChooser (component, folder);
        }

        void waitForTheFoldersList (MainComponent& component)
        {
            pumpMessagesUntil ([&] { return ! MainComponentProbe::catalogLoading (component) && MainComponentProbe::rows (component).size() == 2; });
            EXPECT_EQ (MainComponentProbe::rows (component).size(), 2);
            EXPECT_TRUE (MainComponentProbe::stripText (component).contains ("Studio Installers"));
        }

        ManagerLook look;
        SandboxHome sandbox;
    };

    /** The pop-up menu open on the desktop, if any. */
    juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = desktop.getComponent (i); window->getName() == "menu" && window->isShowing())
                return window;

        return nullptr;
    }
}

// The menu opens from a real right-click, handed to the window as the system
// hands it over, and from Shift+F10; neither refreshes.
TEST_F (folderList, refreshsMenuOpensFromARightClickOrShiftF10AndReachesAFolder)
{
    const auto folder = makeFolder();
    const auto shiftF10 = juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);

    for (const auto* way : { "right-click", "Shift+F10" })
    {
        SCOPED_TRACE (way);
        MainComponent component;
        openWindow (component, folder);
        auto& refresh = MainComponentProbe::refreshButton (component);

        // A menu closes at once in an application without the focus, and a
        // real click gives the window the focus before the menu opens.
        component.toFront (true);
        pumpMessagesUntil ([&] { return component.getPeer()->isFocused(); });

        if (juce::String (way) == "right-click")
        {
            clickThroughPeer (component, refresh, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        }
        else
        {
            refresh.grabKeyboardFocus();
            component.getPeer()->handleKeyPress (shiftF10);
        }

        EXPECT_FALSE (MainComponentProbe::catalogLoading (component)) << "refreshed instead";
        pumpMessagesUntil ([] { return openMenu() != nullptr; });
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr) << "no menu opened";
        const auto picture = render (*menu);
        keepSnapshot (picture, "refresh-menu");
        EXPECT_GE (picture.getHeight(), 2 * 20) << "Refresh and Install from a folder...";

        // Its second item is "Install from a folder…".
        for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey })
            menu->getPeer()->handleKeyPress (juce::KeyPress (key));

        waitForTheFoldersList (component);
    }
}

// Without the online list, the error card offers a folder of installers,
// under its message, in the card's button place.
TEST_F (folderList, theErrorCardOffersAFolderWhenTheListCantBeLoaded)
{
    const auto folder = makeFolder();
    MainComponent component;
    openWindow (component, folder);

    CatalogResult offline;
    offline.error = "Couldn't reach the product server. Check your internet connection.";
    MainComponentProbe::deliverCatalog (component, "public", offline);

    auto& button = MainComponentProbe::folderButton (component);
    const auto card = MainComponentProbe::errorCard (component).getBounds();
    ASSERT_TRUE (button.isVisible());
    EXPECT_EQ (button.getButtonText(), juce::String::fromUTF8 ("Install from a folder\xe2\x80\xa6"));
    EXPECT_TRUE (card.contains (button.getBounds())) << button.getBounds().toString() << " outside " << card.toString();
    EXPECT_NEAR (button.getBounds().getCentreX(), card.getX() + 40 + (card.getWidth() - 92) / 2, 1) << "centred under the text";

    const auto window = render (component);
    keepSnapshot (window, "error-card-with-folder");

    // The card's message ends above the button: its text's pixels stop short of it.
    const auto textColour = Palette::text;
    auto lowestText = 0;

    for (int y = card.getY(); y < button.getY(); ++y)
        for (int x = card.getX() + 40; x < card.getRight() - 52; ++x)
            if (near (window.getPixelAt (x, y), textColour, 40))
                lowestText = y;

    EXPECT_GT (lowestText, card.getY()) << "no message drawn";
    EXPECT_LT (lowestText, button.getY() - 4);

    clickThroughPeer (component, button, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    waitForTheFoldersList (component);
    EXPECT_FALSE (button.isVisible());
}

TEST_F (folderList, showsTheFoldersProductsMarkedAndGoesBackToTheOnlineList)
{
    const auto folder = makeFolder();
    MainComponent component;
    component.setSize (760, 560);
    pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (component) && MainComponentProbe::rows (component).size() == 3; });

    MainComponentProbe::installFromFolder (component, folder);
    pumpMessagesUntil ([&] { return ! MainComponentProbe::catalogLoading (component) && MainComponentProbe::rows (component).size() == 2; });

    // Only what the folder holds, each row to install from there.
    auto& rows = MainComponentProbe::rows (component);
    ASSERT_EQ (rows.size(), 2);
    EXPECT_EQ (ProductRowProbe::product (*rows[0]).id, "glass-organ");
    EXPECT_EQ (ProductRowProbe::product (*rows[1]).id, "tidal-delay");

    for (auto* row : rows)
        EXPECT_EQ (ProductRowProbe::product (*row).packageFile.getParentDirectory().getParentDirectory(), folder);

    // The strip names the folder, with the way back at its right end.
    EXPECT_TRUE (MainComponentProbe::stripText (component).contains (juce::String::fromUTF8 ("\xe2\x80\x9cStudio Installers\xe2\x80\x9d")));
    auto& back = MainComponentProbe::onlineListButton (component);
    const auto box = MainComponentProbe::accountBox (component);
    EXPECT_TRUE (back.isVisible());
    EXPECT_EQ (back.getButtonText(), "Back to online list");
    EXPECT_TRUE (box.contains (back.getBounds())) << back.getBounds().toString() << " outside " << box.toString();
    EXPECT_EQ (back.getRight(), box.getRight() - 6);

    const auto window = render (component);
    keepSnapshot (window, "folder-list");

    // Each row carries the "From folder" pill after its state pill: its dot
    // in the text colour, on the card.
    for (auto* row : rows)
    {
        const auto image = render (*row);
        const auto dot = secondPillDot (*row);
        EXPECT_TRUE (near (image.getPixelAt (dot.x, dot.y), Palette::text))
            << ProductRowProbe::product (*row).id << ": " << image.getPixelAt (dot.x, dot.y).toDisplayString (true);
    }

    keepSnapshot (render (*rows[0]), "folder-row");

    back.triggerClick();
    pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (component) && MainComponentProbe::rows (component).size() == 3; });
    ASSERT_EQ (rows.size(), 3);
    EXPECT_FALSE (back.isVisible());
    EXPECT_FALSE (MainComponentProbe::stripText (component).contains ("Studio Installers"));

    // Online rows carry no such pill.
    const auto image = render (*rows[0]);
    const auto dot = secondPillDot (*rows[0]);
    EXPECT_FALSE (ProductRowProbe::product (*rows[0]).packageFile.exists());
    EXPECT_FALSE (near (image.getPixelAt (dot.x, dot.y), Palette::text)) << image.getPixelAt (dot.x, dot.y).toDisplayString (true);
}

TEST_F (folderList, aSpoiltFolderShowsItsMessageInTheErrorCard)
{
    const auto folder = makeFolder();
    folder.getChildFile ("catalog-public.json").replaceWithText ("{\"catalog\": \"{}\", \"signature\": \"00\"}");

    MainComponent component;
    component.setSize (760, 560);
    pumpMessagesUntil ([&] { return ! MainComponentProbe::loading (component); });
    MainComponentProbe::installFromFolder (component, folder);
    pumpMessagesUntil ([&] { return ! MainComponentProbe::catalogLoading (component); });

    EXPECT_TRUE (MainComponentProbe::rows (component).isEmpty());
    EXPECT_TRUE (MainComponentProbe::catalogError (component).contains ("couldn't be verified")) << MainComponentProbe::catalogError (component);
    EXPECT_TRUE (MainComponentProbe::errorCard (component).isVisible());
    EXPECT_TRUE (MainComponentProbe::onlineListButton (component).isVisible());
}
