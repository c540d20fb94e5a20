#include "support/ReferencePicture.h"

#include <vector>

namespace
{
    // A channel may differ this much before the pixel counts as different,
    // and this many pixels may differ before the pictures do: enough for a
    // rasteriser's rounding, far too little for a moved or recoloured shape.
    constexpr int channelTolerance = 8;
    constexpr int differingPixelsAllowed = 16;

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    bool pixelsDiffer (juce::Colour a, juce::Colour b)
    {
        const auto far = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) > channelTolerance; };
        return far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen())
            || far (a.getBlue(), b.getBlue()) || far (a.getAlpha(), b.getAlpha());
    }

    // How far from any edge or glyph a pixel must be to count as flat, and
    // how many flat pixels may differ: text that another renderer sets a
    // pixel wider may reach a few, a moved or recoloured panel reaches
    // hundreds.
    constexpr int flatRadius = 2;
    constexpr int differingFlatPixelsPerMillion = 1000;

    /** Which pixels of the picture have only their own colour within flatRadius. */
    std::vector<bool> flatPixels (const juce::Image& picture)
    {
        const auto width = picture.getWidth(), height = picture.getHeight();
        std::vector<bool> flat (static_cast<size_t> (width * height), false);

        for (int y = flatRadius; y < height - flatRadius; ++y)
        {
            for (int x = flatRadius; x < width - flatRadius; ++x)
            {
                const auto centre = picture.getPixelAt (x, y);
                auto same = true;

                for (int dy = -flatRadius; dy <= flatRadius && same; ++dy)
                    for (int dx = -flatRadius; dx <= flatRadius && same; ++dx)
                        same = ! pixelsDiffer (picture.getPixelAt (x + dx, y + dy), centre);

                flat[static_cast<size_t> (y * width + x)] = same;
            }
        }

        return flat;
    }

    /** Counts the differing pixels among those chosen and draws them in red
        over a dimmed reference. */
    int compare (const juce::Image& rendered, const juce::Image& reference, const std::vector<bool>& chosen,
                 juce::Image& difference)
    {
        difference = juce::Image (juce::Image::ARGB, reference.getWidth(), reference.getHeight(), true);
        auto count = 0;

        for (int y = 0; y < reference.getHeight(); ++y)
        {
            for (int x = 0; x < reference.getWidth(); ++x)
            {
                const auto expected = reference.getPixelAt (x, y);
                const auto differs = chosen[static_cast<size_t> (y * reference.getWidth() + x)]
                                  && pixelsDiffer (rendered.getPixelAt (x, y), expected);
                count += differs ? 1 : 0;
                difference.setPixelAt (x, y, differs ? juce::Colours::red
                                                     : expected.withMultipliedBrightness (0.3f).withAlpha ((juce::uint8) 255));
            }
        }

        return count;
    }
}

::testing::AssertionResult matchesReferencePicture (const juce::Image& rendered, const juce::String& name)
{
    const auto fileName = name + ".png";

    if (const auto update = juce::SystemStats::getEnvironmentVariable ("QUENLOR_UPDATE_PICTURES", {}); update.isNotEmpty())
    {
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (update).getChildFile (fileName);

        if (writePng (rendered, target))
            return ::testing::AssertionSuccess() << "wrote " << target.getFullPathName();

        return ::testing::AssertionFailure() << "couldn't write " << target.getFullPathName();
    }

    const auto output = juce::File (QUENLOR_SNAPSHOT_DIR).getChildFile ("pictures");
    const auto renderedFile = output.getChildFile (name + "-rendered.png");
    const auto differenceFile = output.getChildFile (name + "-difference.png");
    renderedFile.deleteFile();
    differenceFile.deleteFile();

    const auto referenceFile = juce::File (QUENLOR_PICTURES_DIR).getChildFile (fileName);
    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);

    if (! reference.isValid())
    {
        writePng (rendered, renderedFile);
        return ::testing::AssertionFailure() << "no reference picture " << referenceFile.getFullPathName()
                                             << "; the rendered one is " << renderedFile.getFullPathName();
    }

    if (reference.getBounds() != rendered.getBounds())
    {
        writePng (rendered, renderedFile);
        return ::testing::AssertionFailure() << name << " is " << rendered.getWidth() << " x " << rendered.getHeight()
                                             << ", its reference " << reference.getWidth() << " x " << reference.getHeight()
                                             << "; see " << renderedFile.getFullPathName();
    }

    const auto flat = flatPixels (reference);
    const auto allowedFlat = static_cast<int> (static_cast<juce::int64> (reference.getWidth()) * reference.getHeight()
                                               * differingFlatPixelsPerMillion / 1000000);
    juce::Image difference;

    const auto shownDifferent = [&] (const juce::String& what)
    {
        writePng (rendered, renderedFile);
        writePng (difference, differenceFile);
        return ::testing::AssertionFailure() << what << " differ from its reference; see " << renderedFile.getFullPathName()
                                             << " and " << differenceFile.getFullPathName();
    };

    if (const auto differing = compare (rendered, reference, flat, difference); differing > allowedFlat)
        return shownDifferent (juce::String (differing) + " pixels of the flat areas of " + name);

   #if JUCE_LINUX
    if (const auto differing = compare (rendered, reference, std::vector<bool> (flat.size(), true), difference);
        differing > differingPixelsAllowed)
        return shownDifferent (juce::String (differing) + " pixels of " + name);
   #endif

    return ::testing::AssertionSuccess();
}
