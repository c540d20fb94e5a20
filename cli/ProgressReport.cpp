#include "cli/ProgressReport.h"
#include "cli/ProgressLine.h"

#include "cli/TerminalWidth.h"

#include <unistd.h>

namespace
{
    bool environmentHas (const char* name, const juce::String& value = {})
    {
        const auto found = juce::SystemStats::getEnvironmentVariable (name, {});
        return value.isEmpty() ? found.isNotEmpty() : found == value;
    }

    double secondsNow()
    {
        return juce::Time::getMillisecondCounterHiRes() / 1000.0;
    }

    constexpr double quietestGapSeconds = 30.0;
}

ProgressReport::ProgressReport (Console& consoleToUse, const Product& product)
    : console (consoleToUse),
      name (product.name),
      size (product.size),
      inPlace (consoleToUse.errIsTerminal && ! environmentHas ("TERM", "dumb")),
      escapesAllowed (! environmentHas ("NO_COLOR"))
{
}

void ProgressReport::show (const juce::String& status, double fraction)
{
    if (inPlace)
        redraw (status, fraction);
    else
        printPlainLine (status, fraction);
}

void ProgressReport::printPlainLine (const juce::String& status, double fraction)
{
    const auto step = ProgressLine::stepOf (status);
    const auto tenth = fraction >= 0.0 ? (int) (juce::jlimit (0.0, 1.0, fraction) * 10.0) : -1;
    const auto now = secondsNow();

    if (step == lastStep && tenth == lastTenth && now - lastPlainLineTime < quietestGapSeconds)
        return;

    lastStep = step;
    lastTenth = tenth;
    lastPlainLineTime = now;
    console.err << ProgressLine::outcome (name, status) << std::endl;
}

void ProgressReport::redraw (const juce::String& status, double fraction)
{
    if (fraction >= 0.0 && size > 0)
        speed.add (secondsNow(), (juce::int64) (fraction * (double) size));

    // One column spare: a line that fills the last one wraps on some terminals.
    const auto line = ProgressLine::line (name, status, fraction, speed.bytesPerSecondNow(), terminalColumns (STDERR_FILENO) - 1);

    clearLine();
    console.err << line << std::flush;
    shownLength = line.length();
}

void ProgressReport::clearLine()
{
    if (shownLength == 0)
        return;

    if (escapesAllowed)
    {
        // A terminal made narrower since has wrapped the line onto more rows.
        const auto rows = (shownLength - 1) / juce::jmax (terminalColumns (STDERR_FILENO), 1) + 1;
        console.err << "\r\x1b[2K";

        for (int row = 1; row < rows; ++row)
            console.err << "\x1b[1A\x1b[2K";
    }
    else
    {
        console.err << "\r" << juce::String::repeatedString (" ", shownLength) << "\r";
    }

    console.err << std::flush;
    shownLength = 0;
}
