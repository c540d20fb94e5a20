#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Shared between the common part of the platform layer and each system's branch.
namespace Platform::detail
{
    /** The opener a test has installed in place of the system's, or an empty function. */
    std::function<bool (const juce::String&)>& testOpener();

    /** A name with letters beyond ASCII, folded by the system's own tables
        (see Platform::foldedName). */
    juce::String foldedUnicodeName (const juce::String& name);
}
