#include "cli/ProgressLine.h"

namespace ProgressLine
{
juce::String line (const juce::String& name, const juce::String& status, double fraction,
                   std::optional<double> bytesPerSecond, int width)
{
    constexpr int barWidth = 20;
    auto text = name + "  ";

    if (fraction >= 0.0)
    {
        const auto done = juce::jlimit (0.0, 1.0, fraction);
        const auto filled = juce::roundToInt (done * barWidth);
        text << "[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", barWidth - filled)
             << "] " << juce::String (juce::roundToInt (done * 100.0)).paddedLeft (' ', 3) << "%  ";
    }

    text << status;

    if (fraction >= 0.0 && bytesPerSecond.has_value())
        text << " (" << juce::File::descriptionOfSizeInBytes ((juce::int64) *bytesPerSecond) << "/s)";

    return text.substring (0, juce::jmax (width, 0));
}

juce::String stepOf (const juce::String& status)
{
    const auto end = status.indexOf ("...");
    return end < 0 ? status : status.substring (0, end + 3);
}

juce::String outcome (const juce::String& name, const juce::String& message)
{
    return name + ": " + message.trimEnd().replace ("\n", "\n  ");
}
}
