#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Why this user can't make, write or remove what is at a path, said so
    that it can be put right: the path to look at, the cause, and the
    command that fixes it. The path itself is looked at when it exists,
    else the nearest folder above it that does. Nothing when nothing in the
    way is a matter of ownership or permissions. */
std::optional<juce::String> accessProblem (const juce::File& path);

/** Why this user can't move an entry in or out of its folder: the folder,
    or a folder being moved (which carries its link to its parent), is in
    the way. Nothing when neither is. */
std::optional<juce::String> moveProblem (const juce::File& entry);

/** The same for a file or folder that could not be opened or made, given
    the error number of the failed call; a cause other than permissions
    (a full disk, a read-only volume) is named as the system words it. */
juce::String accessProblem (const juce::File& path, int error);
