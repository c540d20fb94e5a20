#include "install/DownloadStatus.h"

#include <cmath>

namespace
{
    juce::String statusText (juce::String text, juce::int64 received, juce::int64 total, std::optional<double> secondsLeft)
    {
        if (total <= 0)
            return text;

        text << ' ' << juce::File::descriptionOfSizeInBytes (juce::jmin (received, total))
             << " of " << juce::File::descriptionOfSizeInBytes (total);

        if (secondsLeft.has_value())
            text << ", " << timeLeftText (*secondsLeft);

        return text;
    }
}

juce::String downloadStatusText (juce::int64 received, juce::int64 total, std::optional<double> secondsLeft)
{
    return statusText ("Downloading...", received, total, secondsLeft);
}

juce::String downloadStatusText (const TimeLeftEstimate& estimate, juce::int64 received, juce::int64 total)
{
    if (estimate.isWaiting())
        return statusText ("Waiting for the server...", received, total, std::nullopt);

    return downloadStatusText (received, total, estimate.secondsLeft (total));
}

// Rounded coarsely, the figure moves only when the estimate really does.
juce::String timeLeftText (double seconds)
{
    const auto fiveSeconds = juce::jmax (1, static_cast<int> (std::ceil (seconds / 5.0)));

    if (fiveSeconds < 12)
        return "about " + juce::String (fiveSeconds * 5) + " s left";

    const auto minutes = juce::jmax (1, juce::roundToInt (seconds / 60.0));

    if (minutes < 60)
        return "about " + juce::String (minutes) + " min left";

    const auto fiveMinutes = juce::roundToInt (seconds / 300.0);
    const auto hours = fiveMinutes / 12;
    const auto rest = (fiveMinutes % 12) * 5;
    return "about " + juce::String (hours) + " h" + (rest > 0 ? " " + juce::String (rest) + " min" : juce::String()) + " left";
}
