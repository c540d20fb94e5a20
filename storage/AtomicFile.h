#pragma once

#include <juce_core/juce_core.h>

/** Replaces a stored file's contents in one step: the new text goes into a
    private temporary sibling that reaches the disk first and then takes the
    file's place by a rename, so that a reader, or the next start after a
    crash, finds either the old contents or the new, never a part. The
    folder is made when missing. False, with the file as it was, on failure. */
bool replaceFileAtomically (const juce::File& file, const juce::String& contents);
