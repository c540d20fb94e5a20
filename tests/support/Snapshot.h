#pragma once

#include <juce_graphics/juce_graphics.h>

/** Keeps a rendered image as test output, in the build tree's "snapshots"
    folder, so that a person can look at what a test checked. */
void keepSnapshot (const juce::Image& image, const juce::String& name);
