#include "install/InstallOutcome.h"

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

juce::String installed (const Product& product, bool packageHadNoApp, const juce::StringArray& formerNotMoved)
{
    auto text = "Installed version " + product.version + ". Rescan plug-ins in your DAW if it's open.";

    if (packageHadNoApp)
        text << "\n" << product.name << " has no standalone app: its AU and VST3 are installed.";

    return text + leftInPlace (formerNotMoved);
}

juce::String repaired (const Product& product, const juce::StringArray& formerNotMoved)
{
    return "Repaired: version " + product.version + " is back as it was installed." + leftInPlace (formerNotMoved);
}
}
