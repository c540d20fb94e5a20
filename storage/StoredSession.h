#pragma once

#include <juce_core/juce_core.h>

/** The stored session token, trimmed; empty (logged out) when there is none. */
juce::String readSessionToken();

/** Stores the token privately (mode 0600) through a temporary sibling and one
    rename, so that a reader never sees half a token. Returns false when
    nothing was stored; the token then lives only as long as this run. */
bool writeSessionFile (const juce::String& token);
