#include "cli/ProgramWording.h"

juce::String inProgramWords (const juce::String& message)
{
    return message.replace ("the licence server", "the Quenlor server")
                  .replace ("the product server", "the Quenlor server")
                  .replace ("The licence server", "The Quenlor server")
                  .replace ("The product server", "The Quenlor server");
}

juce::String inProgramWordsForAccount (const juce::String& message)
{
    auto text = inProgramWords (message);

    if (text.containsIgnoreCase ("log in") && ! text.contains ("quenlor-plugins login"))
        text = text.trimEnd() + " (`quenlor-plugins login`)";

    return text;
}
