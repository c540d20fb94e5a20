#pragma once

#include <juce_core/juce_core.h>

/** How the application names itself: the window title, the footer, and the
    version that the catalog's version gate compares (the project's version,
    which the build passes in). */
namespace ApplicationInfo
{
    extern const juce::String name;

    /** The project's version, as the build declares it. */
    extern const juce::String version;
}
