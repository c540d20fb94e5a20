#pragma once

#include "install/TimeLeftEstimate.h"

#include <juce_core/juce_core.h>

#include <optional>

/** What a row says while a package downloads: "Downloading..." and, while
    the size is known, how much has arrived, of how much, and once there is
    an estimate, how long the rest will take, as in
    "Downloading... 120.0 MB of 480.0 MB, about 2 min left". Sizes read as
    the row's own size text. */
juce::String downloadStatusText (juce::int64 received, juce::int64 total, std::optional<double> secondsLeft);

/** The same at the latest moment the estimate has noted; while no bytes have
    come for a few seconds, "Waiting for the server... 4.2 MB of 8.8 MB",
    without an estimate. */
juce::String downloadStatusText (const TimeLeftEstimate& estimate, juce::int64 received, juce::int64 total);

/** A duration as the status line says it: "about 40 s left",
    "about 2 min left", "about 1 h 15 min left". */
juce::String timeLeftText (double seconds);
