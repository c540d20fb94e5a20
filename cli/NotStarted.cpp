#include "cli/NotStarted.h"
#include "cli/ExitCode.h"

int stoppedBefore (const Product* first, const Product* end, Console& console)
{
    juce::StringArray names;

    for (auto* product = first; product != end; ++product)
        names.add (product->name);

    console.err << "Interrupted.";

    if (! names.isEmpty())
        console.err << " Not started: " << names.joinIntoString (", ") << ".";

    console.err << std::endl;
    return interrupted;
}
