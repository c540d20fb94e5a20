#include "compat/JuceCompat.h"

#if JUCE_MAJOR_VERSION < 8

namespace juce
{

FontOptions::FontOptions (Typeface::Ptr face)
    : typeface (std::move (face))
{
}

FontOptions FontOptions::withHeight (float newHeight) const
{
    auto copy = *this;
    copy.height = newHeight;
    return copy;
}

FontOptions FontOptions::withKerningFactor (float newFactor) const
{
    auto copy = *this;
    copy.kerningFactor = newFactor;
    return copy;
}

FontOptions::operator Font() const
{
    Font font = typeface != nullptr ? Font (typeface) : Font();
    font.setHeight (height);
    font.setExtraKerningFactor (kerningFactor);
    return font;
}

} // namespace juce

namespace JuceCompat
{

juce::Rectangle<float> getStringBounds (const juce::Font& font, juce::StringRef text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    return arrangement.getBoundingBox (0, -1, true);
}

} // namespace JuceCompat

#endif
