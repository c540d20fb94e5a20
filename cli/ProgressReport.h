#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"
#include "install/TimeLeftEstimate.h"

/** Shows one job's progress, on the error stream, and its outcome. On a
    terminal, a line redrawn in place, fitted to the terminal's width at each
    redraw; otherwise (or with TERM=dumb) a plain line when the step changes,
    every tenth of the way and at least every 30 seconds, so that a log shows
    the job is alive. */
class ProgressReport final
{
public:
    ProgressReport (Console& console, const Product& product);

    void show (const juce::String& status, double fraction);

    /** Removes the line drawn in place, if any, before the outcome or ^C's message. */
    void clearLine();

private:
    void redraw (const juce::String& status, double fraction);
    void printPlainLine (const juce::String& status, double fraction);

    Console& console;
    const juce::String name;
    const juce::int64 size;
    const bool inPlace;
    const bool escapesAllowed;
    TimeLeftEstimate speed;
    juce::String lastStep;
    int lastTenth = -1;
    double lastPlainLineTime = 0.0;
    int shownLength = 0;

    JUCE_DECLARE_NON_COPYABLE (ProgressReport)
};
