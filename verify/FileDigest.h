#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** The SHA-256 of a file as 64 lowercase hexadecimal characters, read once
    from start to end without following a link; nothing when it cannot be
    read or shouldStop says yes. onRead is told the bytes of each chunk as
    it is read. */
std::optional<juce::String> fileDigest (const juce::File& file, const std::function<void (juce::int64)>& onRead,
                                        const std::function<bool()>& shouldStop);
