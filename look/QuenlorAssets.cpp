#include "look/QuenlorAssets.h"

#include "QuenlorBrandData.h"

namespace Quenlor
{

Assets::Assets()
    : displayFace (faceFrom (QuenlorBrandData::MichromaRegular_ttf, (size_t) QuenlorBrandData::MichromaRegular_ttfSize)),
      regularFace (faceFrom (QuenlorBrandData::InterRegular_ttf, (size_t) QuenlorBrandData::InterRegular_ttfSize)),
      mediumFace (faceFrom (QuenlorBrandData::InterMedium_ttf, (size_t) QuenlorBrandData::InterMedium_ttfSize)),
      semiBoldFace (faceFrom (QuenlorBrandData::InterSemiBold_ttf, (size_t) QuenlorBrandData::InterSemiBold_ttfSize)),
      wordmark (juce::Drawable::createFromImageData (QuenlorBrandData::quenlorwordmarkwhite_svg,
                                                     (size_t) QuenlorBrandData::quenlorwordmarkwhite_svgSize))
{
}

juce::Typeface::Ptr Assets::faceFrom (const void* data, size_t size)
{
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);

    // A face the platform could not parse comes back nameless and without
    // glyphs; text in the default face is better than no text.
    if (face == nullptr || face->getName().isEmpty())
        return juce::Font::getDefaultTypefaceForFont (juce::Font());

    return face;
}

} // namespace Quenlor
