#include "cli/ProgramWording.h"

juce::String inProgramWords (const juce::String& message)
{
    auto text = message.replace ("the licence server", "the Quenlor server")
                       .replace ("the product server", "the Quenlor server")
                       .replace ("The licence server", "The Quenlor server")
                       .replace ("The product server", "The Quenlor server");

    // The window has no --wait; the program says it has.
    if (text.contains (" is already being installed."))
        text = text.replace ("Try again when it has finished.", "Try again when it has finished, or add --wait to wait for it.");

    return text;
}

juce::String inProgramWordsForAccount (const juce::String& message)
{
    auto text = inProgramWords (message);

    if (text.containsIgnoreCase ("log in") && ! text.contains ("quenlor-plugins login"))
        text = text.trimEnd() + " (`quenlor-plugins login`)";

    return text;
}
