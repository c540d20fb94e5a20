#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The product ids of the last catalog that loaded and passed its checks,
    with its channel, kept in the data folder so that the shell completions
    can offer them without asking the server. */
namespace KnownProducts
{
    struct List
    {
        juce::String channel;
        juce::StringArray ids;

        bool operator== (const List&) const;
    };

    juce::File file();

    /** Keeps the list, replacing the file in one step; a list the file holds
        already is not written again. */
    void remember (const List& list);

    /** Nothing when the file is missing or is not such a list. */
    std::optional<List> read();
}
