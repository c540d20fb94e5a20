#include "LookSheet.h"

#include "look/TextStyles.h"

namespace
{
// Drawn at the pixel density of the Retina screens the application ships to.
constexpr float sheetScale = 2.0f;
constexpr int margin = 24;
constexpr int titleHeight = 28;
constexpr int panelGap = 16;
}

void LookSheet::addPanel (const juce::String& title, int height, Painter painter)
{
    panels.push_back ({ title, height, std::move (painter) });
}

juce::Image LookSheet::render (int width) const
{
    auto height = margin;

    for (auto& panel : panels)
        height += titleHeight + panel.height + panelGap;

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * sheetScale),
                       juce::roundToInt ((float) height * sheetScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (sheetScale));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF101217), 0.0f,
                                                       juce::Colour (0xFF0B0C0F), (float) height));
    g.fillAll();

    auto y = margin;

    for (auto& panel : panels)
    {
        g.setColour (juce::Colour (0xFF6B7280));
        g.setFont (Quenlor::textOptions (11.0f, Quenlor::Weight::semiBold).withKerningFactor (0.06f));
        g.drawText (panel.title.toUpperCase(), margin, y, width - 2 * margin, titleHeight,
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xFF262A33));
        g.fillRect (margin, y + titleHeight - 6, width - 2 * margin, 1);
        y += titleHeight;

        juce::Rectangle<int> area (margin, y, width - 2 * margin, panel.height);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        panel.painter (g, area);

        y += panel.height + panelGap;
    }

    return image;
}

bool LookSheet::writePng (const juce::File& file, int width) const
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (render (width), stream);
}

void paintComponentAt (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> bounds)
{
    component.setBounds (bounds.withZeroOrigin());
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (bounds.getPosition());
    component.paintEntireComponent (g, true);
}
