#include "look/Fonts.h"

namespace Fonts
{

float widthOf (const juce::FontOptions& options, const juce::String& text)
{
    return std::ceil (JuceCompat::getStringBounds (juce::Font (options), text).getWidth());
}

} // namespace Fonts
