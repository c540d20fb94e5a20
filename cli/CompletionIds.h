#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

/** The hidden command through which the shell completions ask for product
    ids: "products" for those of the last catalog loaded, "installed" for
    those of the installed products' records. It reads two small files of
    the data folder and nothing else, so that a completion never waits for
    the network. */
namespace CompletionIds
{
    extern const char* const command;

    /** Prints the ids, one a line; returns the exit code (2 for an unknown kind). */
    int print (const juce::String& kind, std::ostream& out);
}
