#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Platform
{
    /** False when a bundle carries a code signature that does not hold: a
        file it covers is missing or changed, for any of its architectures or
        in any code nested inside it, as happens to a bundle packed without
        its links or damaged in packing. Such a bundle would not load, or be
        blocked, so it must never replace a working one. A bundle that carries
        no signature at all is as its maker shipped it, and passes. */
    bool codeSignatureHolds (const juce::File& bundle);

    /** Test seam: replaces the check above; an empty function restores it. */
    void useCodeSignatureCheckForTesting (std::function<bool (const juce::File& bundle)> check);
}

namespace Platform::detail
{
    /** The system's own check, which codeSignatureHolds calls unless a test has replaced it. */
    bool systemCodeSignatureHolds (const juce::File& bundle);
}
