#include "LookPanels.h"

#include "look/ButtonStyle.h"
#include "look/Fonts.h"
#include "look/IconButton.h"
#include "look/Pill.h"
#include "look/QuenlorAssets.h"
#include "look/TextStyles.h"

namespace
{

const juce::Colour captionColour (0xFF8A909C);

struct State
{
    const char* name;
    juce::Button::ButtonState buttonState;
    bool enabled;
};

const State states[] = {
    { "Rest", juce::Button::buttonNormal, true },
    { "Highlighted", juce::Button::buttonOver, true },
    { "Pressed", juce::Button::buttonDown, true },
    { "Disabled", juce::Button::buttonNormal, false },
};

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  juce::Justification justification = juce::Justification::centredLeft)
{
    g.setColour (captionColour);
    g.setFont (Quenlor::textOptions (11.5f, Quenlor::Weight::regular));
    g.drawText (text, area, justification, true);
}

void putInState (juce::Button& button, const State& state)
{
    button.setState (state.buttonState);
    button.setEnabled (state.enabled);
}

void drawStateHeadings (juce::Graphics& g, juce::Rectangle<int> area, int labelWidth, int columnWidth)
{
    auto x = area.getX() + labelWidth;

    for (auto& state : states)
    {
        drawCaption (g, state.name, { x, area.getY(), columnWidth, 18 });
        x += columnWidth;
    }
}

void paintBrand (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::SharedResourcePointer<Quenlor::Assets> assets;

    if (assets->wordmark == nullptr)
    {
        drawCaption (g, "No wordmark", area);
        return;
    }

    // As the window's header places it: 17 high, with the divider and the title.
    auto bounds = assets->wordmark->getDrawableBounds();
    auto ratio = bounds.getHeight() > 0.0f ? bounds.getWidth() / bounds.getHeight() : 0.0f;
    auto width = 17.0f * ratio;
    auto x = (float) area.getX();
    auto y = (float) area.getY();

    assets->wordmark->drawWithin (g, { x, y + 10.5f, width, 17.0f },
                                  juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    auto right = juce::roundToInt (x + width);
    g.setColour (juce::Colour (0xFF3A3F4A));
    g.fillRect (right + 14, (int) y + 10, 1, 20);
    g.setColour (juce::Colour (0xFFEEF0F3));
    g.setFont (Quenlor::display (14.0f).withExtraKerningFactor (0.06f));
    g.drawText ("PLUGINS", right + 29, (int) y + 8, 200, 24, juce::Justification::centredLeft, true);

    // Large, on a check pattern, to see the artwork and its transparency.
    juce::Rectangle<float> large (x, y + 50.0f, 96.0f * ratio, 96.0f);
    g.fillCheckerBoard (large.expanded (8.0f), 8.0f, 8.0f, juce::Colour (0xFF1A1D24), juce::Colour (0xFF22262E));
    assets->wordmark->drawWithin (g, large, juce::RectanglePlacement::centred, 1.0f);
    drawCaption (g, juce::String (ratio, 2) + " : 1", { (int) large.getRight() + 16, (int) large.getY(), 100, 20 });
}

void paintTextStyles (juce::Graphics& g, juce::Rectangle<int> area)
{
    struct Sample
    {
        juce::Font font;
        const char* text;
    };

    const Sample samples[] = {
        { Quenlor::display (22.0f), "PLUGINS  QU  AB  0.4.2" },
        { Quenlor::textOptions (18.0f, Quenlor::weightFromName ("Semibold")).withKerningFactor (0.025f), "Inter SemiBold 18: Product name" },
        { Quenlor::textOptions (14.5f, Quenlor::Weight::semiBold), "Inter SemiBold 14.5: Your login code" },
        { Quenlor::textOptions (13.5f, Quenlor::Weight::medium), "Inter Medium 13.5: Install, Update, Open app" },
        { Quenlor::textOptions (13.0f, Quenlor::Weight::regular), "Inter Regular 13: someone@example.com" },
        { Quenlor::textOptions (12.5f, Quenlor::weightFromName ("Regular")), "Inter Regular 12.5: Version 1.4.2  \xc2\xb7  AU, VST3, App" },
        { juce::Font (14.0f), "The framework's default font 14: should be Inter too" },
    };

    auto y = area.getY();

    for (auto& sample : samples)
    {
        auto font = sample.font;
        g.setFont (font);
        g.setColour (juce::Colour (0xFFEEF0F3));
        g.drawText (juce::String::fromUTF8 (sample.text), area.getX(), y, 470, 28, juce::Justification::centredLeft, true);
        auto face = font.getTypefacePtr();
        drawCaption (g, face->getName() + " " + face->getStyle(), { area.getX() + 480, y, 200, 28 });
        y += 28;
    }
}

void paintButtons (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int labelWidth = 110;
    constexpr int columnWidth = 150;
    drawStateHeadings (g, area, labelWidth, columnWidth);

    struct Kind
    {
        const char* caption;
        const char* style;
        const char* text;
        int width;
        int height;
    };

    const Kind kinds[] = {
        { "primary 32", "primary", "Install", 110, 32 },
        { "secondary 32", "secondary", "Log in", 110, 32 },
        { "primary 28", "primary", "Update", 92, 28 },
        { "secondary 27", "secondary", "Open app", 92, 27 },
        { "no style 24", nullptr, "Download", 82, 24 },
        { "primary 34", "primary", "Get the new version", 190, 34 },
    };

    auto y = area.getY() + 24;

    for (auto& kind : kinds)
    {
        drawCaption (g, kind.caption, { area.getX(), y, labelWidth, kind.height });
        auto x = area.getX() + labelWidth;

        for (auto& state : states)
        {
            juce::TextButton button (kind.text);

            if (kind.style != nullptr)
                setButtonStyle (button, kind.style);

            putInState (button, state);
            paintComponentAt (g, button, { x, y, juce::jmin (kind.width, columnWidth - 10), kind.height });
            x += columnWidth;
        }

        y += kind.height + 12;
    }
}

void paintCheckBoxes (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int labelWidth = 110;
    constexpr int columnWidth = 150;
    drawStateHeadings (g, area, labelWidth, columnWidth);

    auto y = area.getY() + 24;

    for (auto ticked : { true, false })
    {
        drawCaption (g, ticked ? "ticked" : "unticked", { area.getX(), y, labelWidth, 24 });
        auto x = area.getX() + labelWidth;

        for (auto& state : states)
        {
            juce::ToggleButton toggle ("Standalone app");
            toggle.setToggleState (ticked, juce::dontSendNotification);
            putInState (toggle, state);
            paintComponentAt (g, toggle, { x, y, columnWidth - 10, 24 });
            x += columnWidth;
        }

        y += 32;
    }
}

void paintPills (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto x = (float) area.getX();
    auto y = (float) area.getY() + 4.0f;

    x += drawPill (g, x, y, "Up to date", juce::Colour (0xFF7FC793)) + 8.0f;
    x += drawPill (g, x, y, "Update available: 1.5.0", juce::Colour (0xFFF2A93B)) + 8.0f;
    x += drawPill (g, x, y, "Not installed", juce::Colour (0xFF8A909C)) + 8.0f;
    x += drawPill (g, x, y, "Failed", juce::Colour (0xFFFF6B4A)) + 8.0f;
    drawPill (g, x, y, {}, juce::Colour (0xFF7FC793));
}

void paintIconButtons (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int labelWidth = 110;
    constexpr int columnWidth = 150;
    drawStateHeadings (g, area, labelWidth, columnWidth);

    auto y = area.getY() + 24;

    for (auto glyph : { IconButton::Glyph::refresh, IconButton::Glyph::more })
    {
        drawCaption (g, glyph == IconButton::Glyph::refresh ? "refresh" : "more", { area.getX(), y, labelWidth, 32 });
        auto x = area.getX() + labelWidth;

        for (auto& state : states)
        {
            IconButton button (glyph);
            putInState (button, state);
            paintComponentAt (g, button, { x, y, 32, 32 });
            x += columnWidth;
        }

        y += 40;
    }
}

void paintScrollBars (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::ScrollBar bar (true);
    auto x = area.getX();
    auto y = area.getY();

    for (auto over : { false, true })
    {
        g.setColour (juce::Colour (0xFF14161B));
        g.fillRect (x, y, 12, 120);
        look.drawScrollbar (g, bar, x, y, 12, 120, true, y + 20, 50, over, false);
        drawCaption (g, over ? "vertical, mouse over" : "vertical", { x + 20, y, 140, 20 });
        x += 170;
    }

    for (auto over : { false, true })
    {
        g.setColour (juce::Colour (0xFF14161B));
        g.fillRect (x, y + 40, 140, 12);
        look.drawScrollbar (g, bar, x, y + 40, 140, 12, false, x + 30, 60, over, false);
        drawCaption (g, over ? "horizontal, mouse over" : "horizontal", { x, y + 56, 160, 20 });
        x += 170;
    }
}

void paintPopupMenu (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();

    struct Item
    {
        const char* text;
        bool separator;
        bool active;
        bool highlighted;
        bool ticked;
    };

    const Item items[] = {
        { "Open app", false, true, false, false },
        { "Uninstall", false, true, true, false },
        { "", true, false, false, false },
        { "Beta product list", false, true, false, true },
        { "Not available", false, false, false, false },
    };

    constexpr int menuWidth = 220;
    auto height = 8;

    for (auto& item : items)
    {
        int idealWidth = 0, idealHeight = 0;
        look.getIdealPopupMenuItemSize (item.text, item.separator, -1, idealWidth, idealHeight);
        height += idealHeight;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (area.getPosition());
    g.reduceClipRegion (0, 0, menuWidth, height);
    look.drawPopupMenuBackground (g, menuWidth, height);

    auto y = 4;

    for (auto& item : items)
    {
        int idealWidth = 0, idealHeight = 0;
        look.getIdealPopupMenuItemSize (item.text, item.separator, -1, idealWidth, idealHeight);
        look.drawPopupMenuItem (g, { 0, y, menuWidth, idealHeight }, item.separator, item.active,
                                item.highlighted, item.ticked, false, item.text, {}, nullptr, nullptr);
        y += idealHeight;
    }
}

void paintTooltip (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    auto x = area.getX();

    for (auto text : { "Refresh", "More", "Option-click to show the beta product list" })
    {
        auto bounds = look.getTooltipBounds (text, {}, { 0, 0, 2000, 2000 });
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin ({ x, area.getY() });
        look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        x += bounds.getWidth() + 16;
    }
}

} // namespace

void addLookPanels (LookSheet& sheet)
{
    sheet.addPanel ("Wordmark and title", 160, paintBrand);
    sheet.addPanel ("Text styles", 7 * 28, paintTextStyles);
    sheet.addPanel ("Buttons", 24 + 6 * 12 + 32 + 32 + 28 + 27 + 24 + 34, paintButtons);
    sheet.addPanel ("Check box", 24 + 64, paintCheckBoxes);
    sheet.addPanel ("Pills", 30, paintPills);
    sheet.addPanel ("Icon buttons", 24 + 80, paintIconButtons);
    sheet.addPanel ("Scroll bars", 120, paintScrollBars);
    sheet.addPanel ("Pop-up menu", 104, paintPopupMenu);
    sheet.addPanel ("Tooltips", 40, paintTooltip);
}
