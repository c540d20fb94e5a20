#pragma once

#include "install/PlacedFiles.h"

#include <map>

/** What lies in a bundle now: each file with its size and each link with
    its target, by its path inside the bundle, found without following any
    link and without reading any file. Folders are not listed. Empty when
    the bundle is missing. The paths of anything else (named pipes, sockets,
    devices) go into specialFiles when it is given. */
std::map<juce::String, PlacedFile> bundleContents (const juce::File& bundle, juce::StringArray* specialFiles = nullptr);
