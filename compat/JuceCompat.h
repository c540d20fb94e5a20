#pragma once

// The few JUCE 8 names that JUCE 7 lacks, so that the rest of the code is
// written against JUCE 8. Moving to JUCE 8 means deleting this layer and
// calling juce::GlyphArrangement::getStringBounds and
// juce::NativeMessageBox::showForOptionsAsync where JuceCompat's are used.

#include "compat/MessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_MAJOR_VERSION < 8

namespace juce
{

/** Describes a font by its typeface and height, as JUCE 8's FontOptions does. */
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (Typeface::Ptr face);

    FontOptions withHeight (float newHeight) const;
    FontOptions withKerningFactor (float newFactor) const;

    float getHeight() const noexcept                { return height; }
    float getKerningFactor() const noexcept         { return kerningFactor; }
    Typeface::Ptr getTypeface() const noexcept      { return typeface; }

    operator Font() const;

private:
    Typeface::Ptr typeface;
    float height = 14.0f;
    float kerningFactor = 0.0f;
};

} // namespace juce

#endif

namespace JuceCompat
{

/** The bounds of text set on one line, whitespace included. */
#if JUCE_MAJOR_VERSION < 8
juce::Rectangle<float> getStringBounds (const juce::Font& font, juce::StringRef text);
#else
inline juce::Rectangle<float> getStringBounds (const juce::Font& font, juce::StringRef text)
{
    return juce::GlyphArrangement::getStringBounds (font, text);
}
#endif

} // namespace JuceCompat
