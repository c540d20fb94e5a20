#include "cli/ProgressReport.h"
#include "cli/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
    int terminalWidth()
    {
        winsize size {};

        if (::ioctl (STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col - 1;

        return 79;
    }
}

ProgressReport::ProgressReport (Console& consoleToUse, const Product& product)
    : console (consoleToUse), name (product.name), size (product.size)
{
}

void ProgressReport::show (const juce::String& status, double fraction)
{
    if (! console.outIsTerminal)
    {
        if (const auto step = ProgressLine::stepOf (status); step != lastStep)
        {
            lastStep = step;
            console.out << (name + ": " + step) << std::endl;
        }

        return;
    }

    if (fraction >= 0.0 && size > 0)
        speed.add (juce::Time::getMillisecondCounterHiRes() / 1000.0, (juce::int64) (fraction * (double) size));

    console.out << "\r\x1b[2K" << ProgressLine::line (name, status, fraction, speed.bytesPerSecondNow(), terminalWidth());
    console.out.flush();
    lineShown = true;
}

void ProgressReport::finish (bool ok, const juce::String& message)
{
    clearLine();
    (ok ? console.out : console.err) << ProgressLine::outcome (name, message) << std::endl;
}

void ProgressReport::clearLine()
{
    if (lineShown)
        console.out << "\r\x1b[2K";

    lineShown = false;
}
