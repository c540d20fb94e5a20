#pragma once

#include "platform/Platform.h"

/** Counts the refreshes of the Audio Unit registry made while it lives, in
    place of the system's. */
struct AudioUnitRefreshSpy
{
    AudioUnitRefreshSpy()  { Platform::useAudioUnitRegistryRefreshForTesting ([this] { ++refreshes; }); }
    ~AudioUnitRefreshSpy() { Platform::useAudioUnitRegistryRefreshForTesting ({}); }

    int refreshes = 0;
};
