#include "install/InstallOutcome.h"
#include "common/EscapedText.h"

namespace InstallOutcome
{
const char* const cancelled = "Cancelled.";

namespace
{
    juce::String leftInPlace (const juce::StringArray& formerNotMoved)
    {
        if (formerNotMoved.isEmpty())
            return {};

        return "\nCouldn't move the old " + formerNotMoved.joinIntoString (", ") + " to the Trash: please do that yourself.";
    }
}

juce::String installed (const Product& product, bool packageHadNoApp, const juce::StringArray& formerNotMoved,
                        const juce::String& bundlesOwnVersion)
{
    auto text = "Installed version " + escapedText (product.version) + ". Rescan plug-ins in your DAW if it's open.";

    if (packageHadNoApp)
        text << "\n" << escapedText (product.name) << " has no standalone app: its AU and VST3 are installed.";

    // "?": the bundles don't say, which is no disagreement.
    if (bundlesOwnVersion != product.version && bundlesOwnVersion != "?")
        text << "\nThe package calls itself version " << escapedText (bundlesOwnVersion) << ", not "
             << escapedText (product.version) << " as the product list says; it counts as " << escapedText (product.version) << ".";

    return text + leftInPlace (formerNotMoved);
}

juce::String repaired (const Product& product, const juce::StringArray& formerNotMoved)
{
    return "Repaired: version " + escapedText (product.version) + " is back as it was installed." + leftInPlace (formerNotMoved);
}
}
