#include "IconFamily.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// quenlor-app-icon DRAWING.svg OUTPUT.icns [PNG-FOLDER]
// Renders the drawing at each size of an .icns and writes the file; with a
// folder, also each size as a PNG there, to be looked at.
namespace
{
    // The drawing is made on the 1024-pixel canvas of the macOS icon grid,
    // margins included, so it is scaled whole rather than fitted to its content.
    constexpr float canvasPixels = 1024.0f;

    // Arguments may be relative to where the tool was started.
    juce::File fileFrom (const char* argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
    }

    juce::MemoryBlock renderPng (const juce::Drawable& drawing, int pixels)
    {
        juce::Image image (juce::Image::ARGB, pixels, pixels, true);

        {
            juce::Graphics g (image);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            drawing.draw (g, 1.0f, juce::AffineTransform::scale (static_cast<float> (pixels) / canvasPixels));
        }

        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return png.getMemoryBlock();
    }
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: quenlor-app-icon DRAWING.svg OUTPUT.icns [PNG-FOLDER]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto drawing = juce::Drawable::createFromSVGFile (fileFrom (argv[1]));

    if (drawing == nullptr)
    {
        std::cerr << "Couldn't read the drawing " << argv[1] << "\n";
        return 1;
    }

    const auto pngFolder = argc > 3 ? fileFrom (argv[3]) : juce::File();
    std::vector<std::pair<const char*, juce::MemoryBlock>> images;

    for (const auto& entry : IconFamily::entries())
    {
        images.emplace_back (entry.type, renderPng (*drawing, entry.pixels));

        if (pngFolder != juce::File())
            pngFolder.getChildFile ("icon-" + juce::String (entry.pixels) + ".png").replaceWithData (images.back().second.getData(),
                                                                                                      images.back().second.getSize());
    }

    const auto output = fileFrom (argv[2]);
    const auto bytes = IconFamily::write (images);

    if (! output.getParentDirectory().createDirectory() || ! output.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        std::cerr << "Couldn't write " << argv[2] << "\n";
        return 1;
    }

    return 0;
}
