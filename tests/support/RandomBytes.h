#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Fills a file with `bytes` (rounded up to whole blocks) of repeatable noise:
    the incompressible content of a large sample library. */
void writeRandomBytes (const juce::File& file, juce::int64 bytes, juce::int64 seed);

/** `count` bytes of repeatable noise, the same for the same seed. */
std::vector<unsigned char> randomBytes (size_t count, unsigned seed);
