#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"
#include "install/TimeLeftEstimate.h"

/** Shows one job's progress and outcome: on a terminal, a line redrawn in
    place; otherwise a plain line for each step. Outcomes that are failures
    go to the error stream. */
class ProgressReport final
{
public:
    ProgressReport (Console& console, const Product& product);

    void show (const juce::String& status, double fraction);
    void finish (bool ok, const juce::String& message);

private:
    void clearLine();

    Console& console;
    const juce::String name;
    const juce::int64 size;
    TimeLeftEstimate speed;
    juce::String lastStep;
    bool lineShown = false;

    JUCE_DECLARE_NON_COPYABLE (ProgressReport)
};
