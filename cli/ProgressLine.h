#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The texts the program prints while a job runs and when it ends. */
namespace ProgressLine
{
    /** The line redrawn in place on a terminal: the product's name, a bar and
        the share done while there is a measurable progress, the job's status
        (amounts and time left while it downloads) and the speed. Fitted to
        width characters, so that it never wraps: the speed goes first, then
        the amounts, the time left, the bar and the share, and then whole
        words from the end. */
    juce::String line (const juce::String& name, const juce::String& status, double fraction,
                       std::optional<double> bytesPerSecond, int width);

    /** The step a status names, without its amounts: "Downloading..." for
        "Downloading... 1.0 MB of 2.0 MB". Without a terminal, a line is
        printed when the step changes. */
    juce::String stepOf (const juce::String& status);

    /** A product's outcome as one entry: "Name: message" (the message alone
        when it starts with the name), further lines of the message indented
        under it. */
    juce::String outcome (const juce::String& name, const juce::String& message);
}
