#pragma once

#include <juce_core/juce_core.h>

/** Why a download may not follow a redirect from one address to the next,
    in words that finish "The download failed: ..."; empty when it may.
    Only http and https are followed, and never from https back to http,
    which would let anyone on the way see what is downloaded. */
juce::String redirectRefusal (const juce::String& from, const juce::String& to);
