#include "install/InstallOutcome.h"

namespace InstallOutcome
{
const char* const cancelled = "Cancelled.";

juce::String installed (const Product& product, bool packageHadNoApp, const juce::StringArray& formerNotMoved)
{
    auto text = "Installed version " + product.version + ". Rescan plug-ins in your DAW if it's open.";

    if (packageHadNoApp)
        text << "\n" << product.name << " has no standalone app: its AU and VST3 are installed.";

    if (! formerNotMoved.isEmpty())
        text << "\nCouldn't move the old " << formerNotMoved.joinIntoString (", ") << " to the Trash: please do that yourself.";

    return text;
}
}
