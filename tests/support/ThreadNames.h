#pragma once

#include <juce_core/juce_core.h>

/** The names of this process's threads, as the system keeps them: the
    framework names each of its threads after the juce::Thread. */
juce::StringArray threadNames();
