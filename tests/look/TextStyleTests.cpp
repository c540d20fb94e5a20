#include "look/Fonts.h"
#include "look/ManagerLook.h"
#include "look/QuenlorAssets.h"
#include "look/TextStyles.h"

#include <gtest/gtest.h>

TEST (look, embeddedFacesAreInterInThreeWeightsAndMichroma)
{
    juce::SharedResourcePointer<Quenlor::Assets> assets;

    struct Case
    {
        juce::Typeface::Ptr face;
        const char* family;
        const char* style;
    };

    const Case cases[] = {
        { assets->displayFace, "Michroma", "Regular" },
        { assets->regularFace, "Inter", "Regular" },
        { assets->mediumFace, "Inter", "Medium" },
        { assets->semiBoldFace, "Inter", "SemiBold" },
    };

    for (auto& c : cases)
    {
        ASSERT_NE (c.face, nullptr);
        EXPECT_EQ (c.face->getName(), c.family);
        EXPECT_EQ (c.face->getStyle(), c.style);
    }

    ASSERT_NE (assets->wordmark, nullptr);
    auto bounds = assets->wordmark->getDrawableBounds();
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 4.82f, 0.05f);
}

TEST (look, textOptionsCarryTheWeightsFaceAndTheHeight)
{
    juce::SharedResourcePointer<Quenlor::Assets> assets;

    auto options = Quenlor::textOptions (13.0f, Quenlor::Weight::medium);
    EXPECT_EQ (options.getTypeface(), assets->mediumFace);
    EXPECT_FLOAT_EQ (options.getHeight(), 13.0f);

    juce::Font font (options);
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_EQ (font.getTypefacePtr(), assets->mediumFace);

    EXPECT_EQ (Quenlor::textOptions (10.0f, Quenlor::Weight::semiBold).getTypeface(), assets->semiBoldFace);
    EXPECT_EQ (Quenlor::textOptions (10.0f, Quenlor::Weight::regular).getTypeface(), assets->regularFace);
    EXPECT_EQ (Quenlor::textOptions (10.0f, static_cast<Quenlor::Weight> (7)).getTypeface(), assets->regularFace);

    auto display = Quenlor::display (22.0f);
    EXPECT_FLOAT_EQ (display.getHeight(), 22.0f);
    EXPECT_EQ (display.getTypefacePtr(), assets->displayFace);
}

TEST (look, weightNamesMatchExactly)
{
    const std::pair<const char*, Quenlor::Weight> cases[] = {
        { "Medium", Quenlor::Weight::medium },
        { "Semibold", Quenlor::Weight::semiBold },
        { "Bold", Quenlor::Weight::semiBold },
        { "Regular", Quenlor::Weight::regular },
        { "bold", Quenlor::Weight::regular },
        { "medium", Quenlor::Weight::regular },
        { "SemiBold", Quenlor::Weight::regular },
        { "", Quenlor::Weight::regular },
    };

    for (auto& [name, weight] : cases)
        EXPECT_EQ (Quenlor::weightFromName (name), weight) << "'" << name << "'";
}

TEST (look, widthOfIsZeroForEmptyTextElseWholePixels)
{
    auto options = Quenlor::textOptions (12.0f, Quenlor::Weight::medium);

    EXPECT_EQ (Fonts::widthOf (options, {}), 0.0f);

    for (auto text : { "i", "Up to date", "Update available: 1.5.0" })
    {
        auto width = Fonts::widthOf (options, text);
        EXPECT_GT (width, 0.0f) << text;
        EXPECT_EQ (width, std::ceil (width)) << text;
    }

    EXPECT_GT (Fonts::widthOf (options.withHeight (24.0f), "Up to date"), Fonts::widthOf (options, "Up to date"));
}

TEST (look, assetsAreBuiltAfreshOnceTheLastPointerIsGone)
{
    juce::Typeface::Ptr earlierFace;

    {
        juce::SharedResourcePointer<Quenlor::Assets> assets;
        earlierFace = assets->regularFace;
    }

    juce::SharedResourcePointer<Quenlor::Assets> assets;
    EXPECT_NE (assets->regularFace, earlierFace);
    EXPECT_EQ (assets->regularFace->getName(), "Inter");
}

TEST (look, unreadableFontDataFallsBackToTheDefaultFace)
{
    const char garbage[] = "not a font at all";
    auto face = Quenlor::Assets::faceFrom (garbage, sizeof (garbage));

    ASSERT_NE (face, nullptr);
    EXPECT_TRUE (face->getName().isNotEmpty());
    EXPECT_GT (Fonts::widthOf (juce::FontOptions (face).withHeight (12.0f), "Install"), 0.0f);
}

TEST (look, theFrameworksDefaultFontIsInterUnderTheLook)
{
    ManagerLook look;
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

    auto plain = juce::Font (14.0f).getTypefacePtr();
    auto bold = juce::Font (13.0f, juce::Font::bold).getTypefacePtr();

    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);

    EXPECT_EQ (plain->getName(), "Inter");
    EXPECT_EQ (bold->getName(), "Inter");
}
