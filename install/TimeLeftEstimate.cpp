#include "install/TimeLeftEstimate.h"

#include <cmath>

namespace
{
    constexpr double quietSeconds = 1.0;

    // How quickly the speed follows a change: after this long, about two
    // thirds of the way.
    constexpr double smoothingSeconds = 4.0;

    // Longer than the pauses of a line that works, shorter than a user's patience.
    constexpr double gapSeconds = 3.0;
}

void TimeLeftEstimate::add (double seconds, juce::int64 received)
{
    // A download that starts again from nothing, or goes on after a gap,
    // starts its estimate again: the speed before says nothing of the speed now.
    if (received < lastReceived || (received > lastReceived && isWaiting()))
        *this = {};

    if (! firstSeconds.has_value())
    {
        firstSeconds = lastSeconds = lastGrowthSeconds = seconds;
        firstReceived = lastReceived = received;
        return;
    }

    if (received > lastReceived)
        lastGrowthSeconds = seconds;

    // Bytes that came in the same tick of the clock count in the next step.
    const auto elapsed = seconds - lastSeconds;

    if (elapsed <= 0.0)
        return;

    if (bytesPerSecond.has_value())
    {
        const auto speedNow = static_cast<double> (received - lastReceived) / elapsed;
        const auto weight = 1.0 - std::exp (-elapsed / smoothingSeconds);
        bytesPerSecond = *bytesPerSecond + weight * (speedNow - *bytesPerSecond);
    }
    else if (const auto sinceFirst = seconds - *firstSeconds; sinceFirst >= quietSeconds)
    {
        // The first second's average is where the smoothed speed starts.
        bytesPerSecond = static_cast<double> (received - firstReceived) / sinceFirst;
    }

    lastSeconds = seconds;
    lastReceived = received;
}

bool TimeLeftEstimate::isWaiting() const
{
    return firstSeconds.has_value() && lastSeconds - lastGrowthSeconds >= gapSeconds;
}

std::optional<double> TimeLeftEstimate::bytesPerSecondNow() const
{
    if (! bytesPerSecond.has_value() || *bytesPerSecond <= 0.0 || isWaiting())
        return std::nullopt;

    return bytesPerSecond;
}

std::optional<double> TimeLeftEstimate::secondsLeft (juce::int64 total) const
{
    const auto speed = bytesPerSecondNow();

    if (! speed.has_value())
        return std::nullopt;

    return static_cast<double> (juce::jmax (total - lastReceived, juce::int64 (0))) / *speed;
}
