#include "install/Locations.h"
#include "install/PlacedFiles.h"
#include "look/Fonts.h"
#include "look/TextStyles.h"
#include "support/Sandbox.h"
#include "support/Snapshot.h"
#include "ui/Probes.h"

#include <gtest/gtest.h>

namespace
{
    Product product (const juce::String& installed, const juce::String& offered = "1.2.0",
                     const juce::String& notes = {}, juce::StringArray formats = { "AU", "VST3" })
    {
        Product p;
        p.id = "glass";
        p.name = "Glass Organ Pro";
        p.version = offered;
        p.bundleName = "GlassOrgan";
        p.notes = notes;
        p.size = 5242880;
        p.installedVersion = installed;

        if (installed.isNotEmpty())
            p.installedFormats = formats;

        return p;
    }

    // Found only under an earlier name: the install moves it to its current
    // name, whatever the versions say.
    Product underAnEarlierName (Product p)
    {
        p.installedUnderEarlierName = true;
        return p;
    }

    juce::Image render (ProductRow& row, int width, int height)
    {
        row.setBounds (0, 0, width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        row.paintEntireComponent (g, false);
        return image;
    }

    ::testing::AssertionResult isColour (const juce::Image& image, int x, int y, juce::uint32 argb, int tolerance = 3)
    {
        const auto pixel = image.getPixelAt (x, y);
        const juce::Colour expected (argb);
        const auto close = [&] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

        if (close (pixel.getRed(), expected.getRed()) && close (pixel.getGreen(), expected.getGreen())
            && close (pixel.getBlue(), expected.getBlue()) && close (pixel.getAlpha(), expected.getAlpha()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel at (" << x << ", " << y << ") is "
                                             << pixel.toDisplayString (true) << ", not " << expected.toDisplayString (true);
    }
}

TEST (ui, rowOffersWhatSuitsTheProductState)
{
    ManagerController controller ({}, "public");
    struct Case { const char* name; Product product; bool main; const char* mainText; bool more, openApp, toggle, lower; };
    const Case cases[] {
        { "not installed", product (""), true, "Install", false, false, true, true },
        { "update with app", product ("1.0", "1.2.0", "", { "AU", "VST3", "App" }), true, "Update", true, true, false, false },
        { "update with notes", product ("1.0", "1.2.0", "Better."), true, "Update", true, false, false, true },
        { "up to date", product ("1.2.0"), false, "Update", true, false, false, false },
        { "newer than offered", product ("2.0"), false, "Update", true, false, false, false },
        { "unreadable version", product ("?"), true, "Update", true, false, false, false },
        { "under an earlier name", underAnEarlierName (product ("1.2.0")), true, "Update", true, false, false, false },
    };

    for (const auto& c : cases)
    {
        ProductRow row (controller, c.product);
        row.setBounds (0, 0, 700, 112);
        EXPECT_EQ (ProductRowProbe::mainButton (row).isVisible(), c.main) << c.name;
        EXPECT_EQ (ProductRowProbe::mainButton (row).getButtonText(), c.mainText) << c.name;
        EXPECT_EQ (ProductRowProbe::moreButton (row).isVisible(), c.more) << c.name;
        EXPECT_EQ (ProductRowProbe::openAppButton (row).isVisible(), c.openApp) << c.name;
        EXPECT_EQ (ProductRowProbe::appToggle (row).isVisible(), c.toggle) << c.name;
        EXPECT_EQ (row.hasLowerSection(), c.lower) << c.name;
    }

    ManagerControllerProbe::notes (controller)["glass"] = { false, "Failed." };
    EXPECT_TRUE (ProductRow (controller, product ("1.2.0")).hasLowerSection());
}

TEST (ui, rowButtonsArePlacedFromTheRight)
{
    ManagerController controller ({}, "public");
    ProductRow row (controller, product ("1.0", "1.2.0", "", { "AU", "VST3", "App" }));
    row.setBounds (0, 0, 700, 112);

    EXPECT_EQ (ProductRowProbe::moreButton (row).getBounds(), juce::Rectangle<int> (650, 29, 32, 32));
    EXPECT_EQ (ProductRowProbe::mainButton (row).getBounds(), juce::Rectangle<int> (546, 29, 96, 32));
    EXPECT_EQ (ProductRowProbe::openAppButton (row).getBounds(), juce::Rectangle<int> (442, 29, 96, 32));
    EXPECT_EQ (ProductRowProbe::textRight (row), 426);

    ProductRow narrow (controller, product ("1.0", "1.2.0", "", { "AU", "VST3", "App" }));
    narrow.setBounds (0, 0, 100, 112);
    EXPECT_EQ (ProductRowProbe::moreButton (narrow).getBounds(), juce::Rectangle<int> (50, 29, 32, 32));
    EXPECT_EQ (ProductRowProbe::mainButton (narrow).getBounds().getWidth(), 24);
    EXPECT_EQ (ProductRowProbe::openAppButton (narrow).getBounds().getWidth(), 0);
}

TEST (ui, tickBoxSitsLeftOrBesideTheNote)
{
    ManagerController controller ({}, "public");
    ProductRow plain (controller, product (""));
    plain.setBounds (0, 0, 700, 148);
    EXPECT_EQ (ProductRowProbe::appToggle (plain).getBounds(), juce::Rectangle<int> (18, 115, 210, 24));

    ManagerControllerProbe::notes (controller)["glass"] = { false, "The download was interrupted." };
    ProductRow withNote (controller, product (""));
    withNote.setBounds (0, 0, 700, 148);
    EXPECT_EQ (ProductRowProbe::appToggle (withNote).getBounds(), juce::Rectangle<int> (472, 115, 210, 24));

    ProductRow withReleaseNotes (controller, product ("", "1.4.2", "A ping-pong mode."));
    withReleaseNotes.setBounds (0, 0, 700, 148);
    EXPECT_EQ (ProductRowProbe::appToggle (withReleaseNotes).getBounds(), juce::Rectangle<int> (472, 115, 210, 24));
}

TEST (ui, rowPaintsCardTileTextsAndPill)
{
    ManagerController controller ({}, "public");
    SandboxHome sandbox;
    ProductRow row (controller, product (""));
    const auto image = render (row, 700, 148);

    EXPECT_TRUE (isColour (image, 10, 60, 0xff14161b));                // card
    EXPECT_TRUE (isColour (image, 0, 0, 0x00000000, 0));               // outside the rounded corner
    EXPECT_TRUE (isColour (image, 22, 56, 0xff222429, 12));            // tile gradient, near its middle-left
    EXPECT_TRUE (isColour (image, 300, 106, 0xff262a33));              // divider
    // The pill's dot: "Not installed" grey at (tx + 13, th - 5 + 11).
    EXPECT_TRUE (isColour (image, 110 + 13, 71 + 11, 0xff8a909c, 8));
}

TEST (ui, progressBarIsProportionalAndNeverThinnerThanItsCaps)
{
    ManagerController controller ({}, "public");
    ProductRow row (controller, product (""));
    ProductRowProbe::setBusy (row, true, "Downloading...");
    const auto bx = 18 + 664 - 230;
    const auto trackY = 22 + 33 + 2;

    ProductRowProbe::setProgress (row, 0.001);
    auto image = render (row, 700, 148);
    EXPECT_TRUE (isColour (image, bx + 2, trackY, 0xfff2a93b, 40));
    EXPECT_FALSE (isColour (image, bx + 8, trackY, 0xfff2a93b, 40));

    ProductRowProbe::setProgress (row, 1.7);
    image = render (row, 700, 148);
    EXPECT_TRUE (isColour (image, bx + 227, trackY, 0xfff2a93b, 40));
    EXPECT_FALSE (isColour (image, bx + 232, trackY, 0xfff2a93b, 40));

    EXPECT_FALSE (ProductRowProbe::mainButton (row).isVisible());
    EXPECT_TRUE (ProductRowProbe::appToggle (row).isVisible());
    EXPECT_FALSE (ProductRowProbe::appToggle (row).isEnabled());
}

TEST (ui, aDownloadsAmountsAndTimeLeftFitBesideTheNameAtTheWindowsWidth)
{
    ManagerController controller ({}, "public");
    // The row of a 760-pixel window, with the widest status a download can have.
    constexpr int rowWidth = 712;
    const juce::String status ("Downloading... 1023.9 MB of 1023.9 GB, about 23 h 55 min left");
    const auto small = Quenlor::textOptions (12.5f, Quenlor::weightFromName ("Regular"));
    const auto nameRight = 110.0f + Fonts::widthOf (Quenlor::textOptions (18.0f, Quenlor::weightFromName ("Semibold")), "Glass Organ Pro");

    ProductRow row (controller, product (""));
    ProductRowProbe::setBusy (row, true, status);
    const auto image = render (row, rowWidth, 148);
    keepSnapshot (image, "row-downloading");

    const auto area = ProductRowProbe::statusArea (row);
    EXPECT_EQ (area.getRight(), 18 + rowWidth - 36);
    EXPECT_GE ((float) area.getWidth(), Fonts::widthOf (small, status));
    EXPECT_GT ((float) area.getX(), nameRight + 12.0f);

    const auto inkAt = [&image, &area] (int x)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                return true;

        return false;
    };

    EXPECT_TRUE (inkAt (area.getX() + 1) || inkAt (area.getX() + 2) || inkAt (area.getX() + 3));
    EXPECT_FALSE (inkAt (area.getX() - 4));
}

TEST (ui, sweepTimerRunsOnlyWhileTheControllerReportsAnInstall)
{
    ManagerController controller ({}, "public");
    ProductRow row (controller, product (""));

    EXPECT_FALSE (ProductRowProbe::timerRunning (row));
    ProductRowProbe::setBusy (row, true, "Starting...");
    EXPECT_TRUE (ProductRowProbe::timerRunning (row));
    EXPECT_TRUE (row.isBusy());
    ProductRowProbe::setBusy (row, false, {});
    EXPECT_FALSE (ProductRowProbe::timerRunning (row));
    EXPECT_FALSE (row.isBusy());
}

TEST (ui, openAppWithoutTheAppKeepsAFailureNote)
{
    SandboxHome sandbox;
    ManagerController controller ({}, "public");
    ProductRow row (controller, product ("1.2.0", "1.2.0", "", { "AU", "VST3", "App" }));
    juce::StringArray noted;
    controller.onNote = [&] (const juce::String& productId) { noted.add (productId); };

    ProductRowProbe::openAppButton (row).onClick();

    EXPECT_EQ (noted, juce::StringArray ("glass"));
    EXPECT_FALSE (controller.noteFor ("glass").ok);
    EXPECT_EQ (controller.noteFor ("glass").text, "Couldn't open the Glass Organ Pro app. Try Update, or open it from your Applications folder.");
}

// At each rebuild the rows take a quick look at the installed copies: one
// that lost a recorded file says so in a failure note; one without a record
// is unknown, and shows nothing.
TEST (ui, aRowWhoseCopyVisiblyLostFilesSaysSoInAFailureNote)
{
    SandboxHome sandbox;
    ManagerController controller ({}, "public");
    const auto installed = product ("1.2.0");
    const auto vst3 = makeBundle (Locations::vst3 (installed), "1.2.0");

    EXPECT_FALSE (ProductRow (controller, installed).hasLowerSection()) << "no record: unknown, never damaged";

    PlacedFiles placed { installed.id, "1.2.0", {}, 0, {}, { { vst3.getFullPathName(), {} } } };
    placed.bundles[0].files.push_back ({ "Contents/Info.plist", vst3.getChildFile ("Contents/Info.plist").getSize(), juce::String::repeatedString ("0", 64), {} });
    placed.bundles[0].files.push_back ({ "Contents/Resources/samples.bin", 1024, juce::String::repeatedString ("0", 64), {} });
    ASSERT_TRUE (placed.write());

    ProductRow row (controller, installed);
    ASSERT_TRUE (row.hasLowerSection());
    const auto image = render (row, 700, 148);
    keepSnapshot (image, "row-visibly-damaged");

    // The note's dot, in the failure colour, centred on the 40-pixel line under the divider.
    EXPECT_TRUE (isColour (image, 22, 127, 0xffff6b4a, 12));
    EXPECT_FALSE (ProductRowProbe::note (row).ok);
    EXPECT_EQ (ProductRowProbe::note (row).text, "Some files of Glass Organ Pro have changed or are missing.");
    EXPECT_TRUE (ProductRowProbe::offersRepair (row));

    placed.bundles[0].files.pop_back();
    ASSERT_TRUE (placed.write());
    EXPECT_FALSE (ProductRow (controller, installed).hasLowerSection()) << "contents alone are not looked at";
}
