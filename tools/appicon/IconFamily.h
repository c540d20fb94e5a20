#pragma once

#include <juce_core/juce_core.h>

/** An .icns file: PNG images of one icon, each under the four-letter type
    that says its size in pixels. */
namespace IconFamily
{
    struct Entry
    {
        const char* type;
        int pixels;
    };

    /** Every image macOS asks for: 16 to 512 points, each at 1x and 2x. */
    const std::vector<Entry>& entries();

    /** The file's bytes: the "icns" header, then each type with its PNG. */
    juce::MemoryBlock write (const std::vector<std::pair<const char*, juce::MemoryBlock>>& images);
}
