#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Shared between the common part of the platform layer and each system's branch.
namespace Platform::detail
{
    /** The opener a test has installed in place of the system's, or an empty function. */
    std::function<bool (const juce::String&)>& testOpener();

    /** The proxy each system chooses (see Platform::proxyFor). */
    juce::String systemProxyFor (const juce::String& url, const std::function<bool()>& stopRequested);

    /** Each system's own refresh of its Audio Unit registry. */
    void refreshSystemAudioUnitRegistry();

    /** Begins each system's hold against idle sleep and App Nap; destroying
        the returned object ends it. */
    std::shared_ptr<void> holdSystemAwake (const juce::String& reason);

    /** Makes the application the active one, where the system has such a thing. */
    void activateApplication();

    /** A name with letters beyond ASCII, folded by the system's own tables
        (see Platform::foldedName). */
    juce::String foldedUnicodeName (const juce::String& name);
}
