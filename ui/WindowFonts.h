#pragma once

#include "look/TextStyles.h"

/** The fonts the parts of the main window set their texts in. */
namespace WindowFonts
{
    inline juce::Font kerned (juce::Font font, float kerning)
    {
        font.setExtraKerningFactor (kerning);
        return font;
    }

    inline juce::Font regular (float height)   { return juce::Font (Quenlor::textOptions (height, Quenlor::Weight::regular)); }
    inline juce::Font semiBold (float height)  { return juce::Font (Quenlor::textOptions (height, Quenlor::Weight::semiBold)); }

    inline const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
}
