#pragma once

#include "install/ProductState.h"

/** A product's state as the program prints it, in the list and in its JSON:
    "not installed", "up to date", "update available" or
    "installed under an earlier name". */
juce::String stateWords (ProductState state);
