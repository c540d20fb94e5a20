#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Estimates how long the rest of a download will take from the speed it has
    had, smoothed over a few seconds so that the figure does not jump with
    every burst and pause of the line. */
class TimeLeftEstimate final
{
public:
    /** Notes how many bytes the file held at a moment, in seconds on any
        steady clock. */
    void add (double seconds, juce::int64 received);

    /** Seconds until `total` bytes are in; nothing during the first second
        after the first bytes came, nor while none arrive. */
    std::optional<double> secondsLeft (juce::int64 total) const;

    /** The smoothed speed in bytes per second, under the same conditions. */
    std::optional<double> bytesPerSecondNow() const;

    /** True when no bytes have come for a few seconds up to the latest
        moment noted. The estimate starts again when they come back. */
    bool isWaiting() const;

private:
    std::optional<double> firstSeconds;
    double lastSeconds = 0.0, lastGrowthSeconds = 0.0;
    juce::int64 lastReceived = 0;
    juce::int64 firstReceived = 0;
    std::optional<double> bytesPerSecond;
};
