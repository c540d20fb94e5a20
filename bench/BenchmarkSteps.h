#pragma once

#include "catalog/Product.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Steps the install benchmarks share: running a tool, timing, a settled
    disk and the figures they print. */
namespace BenchmarkSteps
{
    /** Runs a command to its end: empty when it succeeded, else what failed. */
    juce::String runTool (const juce::StringArray& command);

    double secondsSince (juce::int64 startTicks);

    /** How many runs the command line asks for (its first argument), at least one. */
    int runsAsked (int argc, char** argv, int byDefault);

    /** Each timed step starts with nothing left to write back from the one
        before, which would otherwise land on whichever step comes next. */
    void settleDisk();

    double median (std::vector<double> values);

    /** The machine's load averages over 1, 5 and 15 minutes. */
    juce::String loadAverage();

    /** Makes a scratch folder the home of everything the job touches, and
        returns it. */
    juce::File useScratchHome();

    /** The product My Synth 1.0, its package served at the address given. */
    Product productServedAt (const juce::String& url, const juce::File& package);

    /** A ratio and whether it met its target. */
    juce::String verdict (double ratio, double target);
}
