#pragma once

#include "verify/CopyCheck.h"

/** What a check of a damaged copy found, in a few words for the product's
    note: how many files are missing, changed and added, then the first of
    them by name, as in "1 file missing, 2 changed: Glass Organ.vst3/Contents/
    Info.plist, Glass Organ.vst3/Contents/MacOS/Glass Organ and 1 more." */
juce::String damageSummary (const CopyCheckResult& found, int namesShown = 2);
