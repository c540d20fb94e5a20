#pragma once

#include <juce_core/juce_core.h>

/** The folders where the application keeps its own small files. Each call
    forms the path anew from the Library folder; nothing is cached. */
namespace DataFolder
{
    /** ~/Library/Application Support/Quenlor/Quenlor Plugins */
    juce::File current();

    /** The data folder of the application's former name. */
    juce::File former();

    /** The former maker's folder, parent of the former data folder. */
    juce::File formerMaker();

    /** A stored file's text trimmed at both ends; empty when missing or unreadable. */
    juce::String readTrimmed (const juce::File& file);
}

/** Where the session token is kept between runs. */
juce::File sessionFile();
