#pragma once

#include "catalog/Product.h"

/** What the user is told at the end of an install job. */
namespace InstallOutcome
{
    /** The outcome of a job stopped at the user's request. */
    extern const char* const cancelled;

    /** The outcome of a job that placed every bundle: the version, whether
        the package lacked the standalone app that was only wished for, the
        bundles under earlier names that are left for the user to move, and
        the version the placed bundles call themselves, when it isn't the
        product list's. */
    juce::String installed (const Product& product, bool packageHadNoApp, const juce::StringArray& formerNotMoved,
                            const juce::String& bundlesOwnVersion);

    /** The outcome of a repair that put the recorded version back in place. */
    juce::String repaired (const Product& product, const juce::StringArray& formerNotMoved);
}
