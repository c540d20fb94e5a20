#include "look/QuenlorAssets.h"

#include "QuenlorBrandData.h"

namespace
{

// JUCE 7's Linux font loader dereferences a face it failed to open, so data
// that is plainly not a font file must not reach it.
bool startsLikeAFontFile (const void* data, size_t size)
{
    if (data == nullptr || size < 12)
        return false;

    const juce::String tag (static_cast<const char*> (data), 4);
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const bool trueTypeOutlines = bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0;

    return trueTypeOutlines || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

} // namespace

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
    auto face = startsLikeAFontFile (data, size) ? juce::Typeface::createSystemTypefaceFor (data, size) : nullptr;

    // A face the platform could not parse comes back nameless and without
    // glyphs; text in the default face is better than no text.
    if (face == nullptr || face->getName().isEmpty())
        return juce::Font::getDefaultTypefaceForFont (juce::Font());

    return face;
}

} // namespace Quenlor
