#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    /** Copies a bundle, a folder tree, to a new place, which may be on
        another volume: its folders, its files with their permission bits and
        everything else the system keeps with them, and its symbolic links as
        links. False, with whatever was copied left at the new place, when
        any of it could not be copied. */
    bool copyBundle (const juce::File& from, const juce::File& to);
}
