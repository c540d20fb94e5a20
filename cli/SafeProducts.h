#pragma once

#include "cli/Outcomes.h"

/** The products whose id and bundle name can stand as file names. Each of
    the others is told as failed, and so never reaches a step that makes a
    path of its names; allSafe turns false when there was one. */
juce::Array<Product> withSafeNames (const juce::Array<Product>& products, Outcomes& outcomes, bool& allSafe);
