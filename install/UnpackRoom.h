#pragma once

#include <juce_core/juce_core.h>

/** Whether a volume with `freeBytes` free has room for `unpackedBytes` and
    the margin kept beside them: the failure message says how much is
    needed, worded to follow "Couldn't unpack the download: ". */
juce::Result checkRoomToUnpack (juce::int64 unpackedBytes, juce::int64 freeBytes);

/** The same, for the volume that holds the folder. */
juce::Result checkRoomToUnpack (juce::int64 unpackedBytes, const juce::File& folder);
