#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    /** A name as the Mac's file systems compare names: case folded fully (so
        "STRASSE" and "straße" meet) and in canonical decomposition (so "é"
        as one character and as "e" plus an accent meet). Two names with the
        same folding are one file on a case-insensitive APFS or HFS+ volume. */
    juce::String foldedName (const juce::String& name);

    /** True when the two names would be one file there. */
    bool sameFoldedName (const juce::String& a, const juce::String& b);
}
