// Times the install job against the plain pipeline curl + sha256sum + unzip on
// a 1 GiB package of incompressible data served by the reference server on
// loopback, and prints both medians, their ratio and the job's peak resident
// memory.
//
//   install_benchmark [runs]

#include "install/InstallJob.h"
#include "install/Locations.h"
#include "platform/Platform.h"
#include "support/ReferenceServer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>
#include <sys/resource.h>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr juce::int64 packageBytes = juce::int64 (1) << 30;

    juce::String runTool (const juce::StringArray& command)
    {
        juce::ChildProcess tool;

        if (! tool.start (command))
            return "could not start " + command[0];

        const auto output = tool.readAllProcessOutput();
        tool.waitForProcessToFinish (-1);
        return tool.getExitCode() == 0 ? juce::String() : command[0] + " failed: " + output;
    }

    void writeNoise (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file, 1 << 20);
        juce::Random random (42);
        std::vector<juce::int64> block (1 << 17);

        for (juce::int64 written = 0; written < packageBytes; written += static_cast<juce::int64> (block.size() * 8))
        {
            for (auto& value : block)
                value = random.nextInt64();

            out.write (block.data(), block.size() * 8);
        }
    }

    juce::File makePackage (const juce::File& folder, const juce::File& zip)
    {
        const auto content = folder.getChildFile ("content");
        writeNoise (content.getChildFile ("MySynth.vst3/Contents/Resources/samples.bin"));
        content.getChildFile ("MySynth.component/Contents").createDirectory();
        content.getChildFile ("MySynth.app/Contents").createDirectory();

        const auto error = runTool ({ "/bin/sh", "-c", "cd \"$1\" && zip -0 -qry \"$2\" .", "sh",
                                      content.getFullPathName(), zip.getFullPathName() });
        content.deleteRecursively();

        if (error.isNotEmpty())
            std::cerr << error << std::endl;

        return zip;
    }

    juce::String sha256Of (const juce::File& file)
    {
        juce::ChildProcess tool;
        tool.start (juce::StringArray { "sha256sum", file.getFullPathName() });
        return tool.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }

    double secondsSince (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    double timeJob (const Product& product)
    {
        bool finished = false, ok = false;
        juce::String message;
        const auto start = juce::Time::getHighResolutionTicks();

        juce::StringArray seen, phases;

        InstallJob job (product, true,
                        [&] (const juce::String& text, double)
                        {
                            if (seen.addIfNotAlreadyThere (text))
                                phases.add (text + " " + juce::String (secondsSince (start), 2));
                        },
                        [&] (bool success, const juce::String& text) { finished = true; ok = success; message = text; });
        job.startThread();

        while (! finished)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        const auto seconds = secondsSince (start);
        phases.add ("finished " + juce::String (seconds, 2));
        std::cout << "  job phases (start time in s): " << phases.joinIntoString (", ") << std::endl;

        if (! ok)
            std::cerr << "install failed: " << message << std::endl;

        for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
            bundle.deleteRecursively();

        return seconds;
    }

    double timePipeline (const juce::String& url, const juce::File& folder)
    {
        const auto download = folder.getChildFile ("pipeline.zip");
        const auto unpacked = folder.getChildFile ("pipeline");
        const juce::StringArray steps[] {
            { "curl", "-sf", "-o", download.getFullPathName(), url },
            { "sha256sum", download.getFullPathName() },
            { "unzip", "-q", "-o", download.getFullPathName(), "-d", unpacked.getFullPathName() },
        };

        juce::StringArray phases;
        const auto start = juce::Time::getHighResolutionTicks();

        for (const auto& step : steps)
        {
            if (const auto error = runTool (step); error.isNotEmpty())
                std::cerr << error << std::endl;

            phases.add (step[0] + " until " + juce::String (secondsSince (start), 2));
        }

        const auto seconds = secondsSince (start);
        std::cout << "  pipeline phases (end time in s): " << phases.joinIntoString (", ") << std::endl;

        download.deleteFile();
        unpacked.deleteRecursively();
        return seconds;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }

    double peakResidentMiB()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return static_cast<double> (usage.ru_maxrss) / 1024.0;
    }
}

int main (int argc, char** argv)
{
    const auto runs = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;
    juce::ScopedJuceInitialiser_GUI framework;

    // Everything the job touches stays below this scratch home folder.
    const auto home = juce::File::createTempFile ("quenlor-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CACHE_HOME");
    unsetenv ("XDG_DATA_HOME");

    ReferenceServer server;

    if (! server.isRunning())
    {
        std::cerr << "The reference server didn't start." << std::endl;
        return 1;
    }

    std::cout << "Building a 1 GiB package..." << std::endl;
    const auto package = makePackage (home.getChildFile ("bench"), server.packageFile ("MySynth-bench.zip"));

    Product product;
    product.id = "mysynth";
    product.name = "My Synth";
    product.bundleName = "MySynth";
    product.version = "1.0";
    product.downloadUrl = server.url() + "/v1/files/MySynth-bench.zip";
    product.sha256 = sha256Of (package);
    product.size = package.getSize();

    std::vector<double> jobTimes, pipelineTimes;
    const auto residentBeforeJobs = peakResidentMiB();

    for (int run = 0; run < runs; ++run)
    {
        pipelineTimes.push_back (timePipeline (product.downloadUrl, home.getChildFile ("bench")));
        jobTimes.push_back (timeJob (product));
        std::cout << "run " << run + 1 << ": pipeline " << pipelineTimes.back() << " s, job " << jobTimes.back() << " s" << std::endl;
    }

    const auto job = median (jobTimes), pipeline = median (pipelineTimes);
    std::cout << "package: " << product.size << " bytes, " << runs << " runs each\n"
              << "median pipeline (curl + sha256sum + unzip): " << pipeline << " s\n"
              << "median install job: " << job << " s\n"
              << "job / pipeline: " << job / pipeline << " (target at most 1 / 0.9 = 1.11)\n"
              << "peak resident memory: " << peakResidentMiB() << " MiB (" << residentBeforeJobs
              << " MiB before the first job)" << std::endl;

    home.deleteRecursively();
    return 0;
}
