#include "BenchmarkSteps.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace BenchmarkSteps
{
namespace
{
    juce::String sha256Of (const juce::File& file)
    {
        juce::ChildProcess tool;
        tool.start (juce::StringArray { "sha256sum", file.getFullPathName() });
        return tool.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }
}

juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess tool;

    if (! tool.start (command))
        return "could not start " + command[0];

    const auto output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (-1);
    return tool.getExitCode() == 0 ? juce::String() : command[0] + " failed: " + output;
}

double secondsSince (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
}

int runsAsked (int argc, char** argv, int byDefault)
{
    return argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : byDefault;
}

void settleDisk()
{
    ::sync();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

juce::String loadAverage()
{
    double load[3] {};
    return ::getloadavg (load, 3) == 3 ? juce::String (load[0], 2) + " " + juce::String (load[1], 2) + " " + juce::String (load[2], 2)
                                       : juce::String ("unknown");
}

juce::File useScratchHome()
{
    const auto home = juce::File::createTempFile ("quenlor-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CACHE_HOME");
    unsetenv ("XDG_DATA_HOME");
    return home;
}

Product productServedAt (const juce::String& url, const juce::File& package)
{
    Product product;
    product.id = "mysynth";
    product.name = "My Synth";
    product.bundleName = "MySynth";
    product.version = "1.0";
    product.downloadUrl = url;
    product.sha256 = sha256Of (package);
    product.size = package.getSize();
    return product;
}

juce::String verdict (double ratio, double target)
{
    return juce::String (ratio, 3) + (ratio <= target ? " (met" : " (NOT met") + ", target at most " + juce::String (target, 2) + ")";
}
}
