#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

/** Compares a rendered picture with the committed reference of that name,
    pixel by pixel with a small tolerance for anti-aliasing.

    On a mismatch the rendered picture and a difference picture (differing
    pixels in red over a dimmed copy of the reference) are written to the
    build's snapshots folder, under "pictures".

    With QUENLOR_UPDATE_PICTURES set to a folder, nothing is compared: the
    picture is written into that folder as the new reference. */
::testing::AssertionResult matchesReferencePicture (const juce::Image& rendered, const juce::String& name);
