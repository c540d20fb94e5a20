#pragma once

#include <juce_core/juce_core.h>

/** Deletes a file, a link or a folder with everything below it, however
    deep: the walk goes from folder to folder by open descriptors, never by
    full path names, so a tree deeper than the system's longest path is
    deleted as any other. Folders whose owner may not write into them are
    opened up first. True when nothing is left. */
bool removeTree (const juce::File& target);
