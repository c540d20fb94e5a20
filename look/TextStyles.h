#pragma once

#include "compat/JuceCompat.h"

namespace Quenlor
{

enum class Weight
{
    regular = 0,
    medium = 1,
    semiBold = 2
};

/** Inter in the given weight at a height in pixels: the only way to get a text font. */
juce::FontOptions textOptions (float height, Weight weight);

/** "Medium" gives medium, "Semibold" and "Bold" give semiBold (there is no
    bold face), anything else gives regular. Case-sensitive. */
Weight weightFromName (const juce::String& name);

/** Michroma, the display face, at a height in pixels. */
juce::Font display (float height);

} // namespace Quenlor
