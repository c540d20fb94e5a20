#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Helpers for checking what a drawing leaves in a transparent image, pixel by
// pixel, at the design's coordinates.

inline juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

/** Paints a component and its children into a transparent image of its size. */
inline juce::Image paintedImage (juce::Component& component)
{
    auto image = blankImage (component.getWidth(), component.getHeight());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline juce::PixelARGB storedPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
}

/** Compares premultiplied channels, allowing one step of rounding. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected)
{
    auto actual = storedPixel (image, x, y);
    auto wanted = expected.getPixelARGB();

    auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 1; };

    if (near (actual.getAlpha(), wanted.getAlpha()) && near (actual.getRed(), wanted.getRed())
        && near (actual.getGreen(), wanted.getGreen()) && near (actual.getBlue(), wanted.getBlue()))
        return ::testing::AssertionSuccess();

    auto hex = [] (juce::PixelARGB p) { return juce::String::toHexString ((int) p.getNativeARGB()).paddedLeft ('0', 8); };
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is premultiplied 0x" << hex (actual)
                                         << ", expected 0x" << hex (wanted);
}

inline juce::uint8 alphaAt (const juce::Image& image, int x, int y)
{
    return storedPixel (image, x, y).getAlpha();
}

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt (image, x, y) != 0)
                return false;

    return true;
}
