#include "install/TimeLeftEstimate.h"

#include <cmath>

namespace
{
    constexpr double quietSeconds = 1.0;

    // How quickly the speed follows a change: after this long, about two
    // thirds of the way.
    constexpr double smoothingSeconds = 4.0;
}

void TimeLeftEstimate::add (double seconds, juce::int64 received)
{
    // A download that starts again from nothing starts its estimate again.
    if (received < lastReceived)
        *this = {};

    if (! firstSeconds.has_value())
    {
        firstSeconds = lastSeconds = seconds;
        firstReceived = lastReceived = received;
        return;
    }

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

std::optional<double> TimeLeftEstimate::bytesPerSecondNow() const
{
    if (! bytesPerSecond.has_value() || *bytesPerSecond <= 0.0)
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
