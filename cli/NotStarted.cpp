#include "cli/NotStarted.h"
#include "cli/ExitCode.h"
#include "common/EscapedText.h"

int stoppedBefore (Console& console, const Product* first, const Product* end)
{
    juce::StringArray names;

    for (auto* product = first; product != end; ++product)
        names.add (escapedText (product->name));

    console.err << "Interrupted.";

    if (! names.isEmpty())
        console.err << " Not started: " << names.joinIntoString (", ") << ".";

    console.err << std::endl;
    return interrupted;
}
