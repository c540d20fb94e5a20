#pragma once

#include "compat/JuceCompat.h"

namespace Fonts
{

/** The width of text set on one line, rounded up to a whole pixel; 0 for empty text. */
float widthOf (const juce::FontOptions& options, const juce::String& text);

} // namespace Fonts
