#pragma once

#include "install/PlacedFiles.h"

#include <map>

/** What lies in a bundle now: each file with its size and each link with
    its target, by its path inside the bundle, found without following any
    link and without reading any file. Folders are not listed. Empty when
    the bundle is missing. */
std::map<juce::String, PlacedFile> bundleContents (const juce::File& bundle);
