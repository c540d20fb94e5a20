#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

/** Compares a rendered picture with the committed reference of that name:
    its size, then its flat areas (the inside of every background, panel and
    button, which any renderer fills alike), and then, on Linux, where the
    references were rendered, every pixel with a small tolerance for
    anti-aliasing.

    On a mismatch the rendered picture and a difference picture (differing
    pixels in red over a dimmed copy of the reference) are written to the
    build's snapshots folder, under "pictures".

    With QUENLOR_UPDATE_PICTURES set to a folder, nothing is compared: the
    picture is written into that folder as the new reference. */
::testing::AssertionResult matchesReferencePicture (const juce::Image& rendered, const juce::String& name);

/** Ends a test that compared reference pictures. On the Mac, CoreGraphics
    draws the pictures, with CoreText's glyphs, and their edges and text can
    never match the Linux renderer's to a few pixels: there only the sizes and
    flat areas were compared, and the test says so by skipping. */
#if JUCE_LINUX
 #define QUENLOR_PICTURE_PIXELS_COMPARED() static_cast<void> (0)
#else
 #define QUENLOR_PICTURE_PIXELS_COMPARED() \
     GTEST_SKIP() << "sizes and flat areas compared; the pixels of edges and text only on Linux, whose renderer drew the references"
#endif
