#include "look/TextStyles.h"
#include "look/QuenlorAssets.h"

namespace Quenlor
{

juce::FontOptions textOptions (float height, Weight weight)
{
    juce::SharedResourcePointer<Assets> assets;

    auto face = weight == Weight::semiBold ? assets->semiBoldFace
              : weight == Weight::medium   ? assets->mediumFace
                                           : assets->regularFace;

    return juce::FontOptions (face).withHeight (height);
}

Weight weightFromName (const juce::String& name)
{
    if (name == "Medium")
        return Weight::medium;

    if (name == "Semibold" || name == "Bold")
        return Weight::semiBold;

    return Weight::regular;
}

juce::Font display (float height)
{
    juce::SharedResourcePointer<Assets> assets;
    return juce::Font (juce::FontOptions (assets->displayFace).withHeight (height));
}

} // namespace Quenlor
