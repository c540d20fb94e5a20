#pragma once

#include "catalog/Product.h"
#include "install/PlacedFiles.h"

#include <functional>

/** How an installed copy compares with what its install placed. Paths
    start with their bundle's name: "Glass Organ.vst3/Contents/Info.plist". */
struct CopyCheckResult
{
    bool known = false;          // false: the product has no record to compare with
    bool stopped = false;        // the check was asked to stop before its end
    int recorded = 0;            // the files and links of the record
    juce::StringArray missing;   // recorded, and not there
    juce::StringArray changed;   // there, with other contents, another link target, or a link for a file
    juce::StringArray added;     // there, and not recorded

    bool isDamaged() const   { return known && ! stopped && ! (missing.isEmpty() && changed.isEmpty() && added.isEmpty()); }
    bool matches() const     { return known && ! stopped && ! isDamaged(); }
};

namespace CopyCheck
{
    /** Reads every recorded file whose size still matches once, on a few
        threads. onProgress, given the fraction done, is called on the
        calling thread; shouldStop, from any thread. */
    CopyCheckResult full (const PlacedFiles& placed, const std::function<void (double)>& onProgress = {},
                          const std::function<bool()>& shouldStop = {});

    /** The record of an installed product's files, when it has one. */
    std::optional<PlacedFiles> recordOf (const Product& product);

    /** The installed product checked in full against its record; not known
        when it has none. */
    CopyCheckResult fullOfProduct (const Product& product, const std::function<void (double)>& onProgress = {},
                                   const std::function<bool()>& shouldStop = {});

    /** True when the installed product's copy is damaged in a way seen
        without reading anything: a recorded file missing or of another
        size, a link missing or pointing elsewhere. False when it has no
        record. */
    bool looksDamaged (const Product& product);
}
