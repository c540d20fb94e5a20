#pragma once

#include <juce_core/juce_core.h>

/** A bundle's CFBundleShortVersionString, trimmed; "?" when it can't be read. */
juce::String readBundleVersion (const juce::File& bundle);
