// Times installs of packages of many small files, as plug-ins carrying
// thousands of presets and samples are: 20,000 files, then 200,000, each
// installed by the whole job from the reference server on loopback, against
// `unzip -q` of the same package followed by `sync`, in the same run. Every
// step starts on a settled disk. Prints each run, the medians and their
// ratio beside the target, and when the job began placing its bundles (what
// follows is making them durable and the moves).
//
//   many_files_benchmark [runs]

#include "BenchmarkSteps.h"
#include "install/DownloadCache.h"
#include "install/InstallJob.h"
#include "install/Locations.h"
#include "support/ReferenceServer.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace BenchmarkSteps;

    constexpr int fileCounts[] { 20'000, 200'000 };
    constexpr int filesPerFolder = 1000;
    constexpr double target = 1.5;

    // A preset of about a kilobyte, each different.
    juce::String presetText (int number)
    {
        juce::String text ("<preset number=\"" + juce::String (number) + "\">\n");

        for (int parameter = 0; parameter < 24; ++parameter)
            text << "  <parameter id=\"p" << parameter << "\" value=\"" << (number * 31 + parameter * 17) % 1000 << "\"/>\n";

        return text + "</preset>\n";
    }

    juce::File makePackage (const juce::File& folder, const juce::File& zip, int files)
    {
        const auto content = folder.getChildFile ("content");
        const auto presets = content.getChildFile ("MySynth.vst3/Contents/Resources/Presets");

        for (int i = 0; i < files; ++i)
        {
            const auto bank = presets.getChildFile ("Bank " + juce::String (i / filesPerFolder));

            if (i % filesPerFolder == 0)
                bank.createDirectory();

            bank.getChildFile ("Preset " + juce::String (i) + ".xml").replaceWithText (presetText (i));
        }

        content.getChildFile ("MySynth.component/Contents").createDirectory();
        content.getChildFile ("MySynth.app/Contents").createDirectory();

        const auto error = runTool ({ "/bin/sh", "-c", "cd \"$1\" && zip -qry \"$2\" .", "sh",
                                      content.getFullPathName(), zip.getFullPathName() });
        runTool ({ "rm", "-rf", content.getFullPathName() });

        if (error.isNotEmpty())
            std::cerr << error << std::endl;

        return zip;
    }

    struct JobTiming
    {
        double seconds = 0, placingFrom = 0;
    };

    JobTiming timeJob (const Product& product)
    {
        bool finished = false, ok = false;
        juce::String message;
        double placingFrom = 0;
        settleDisk();
        const auto start = juce::Time::getHighResolutionTicks();

        InstallJob job (product, true,
                        [&] (const juce::String& text, double)
                        {
                            if (text == "Installing..." && placingFrom == 0)
                                placingFrom = secondsSince (start);
                        },
                        [&] (bool success, const juce::String& text) { finished = true; ok = success; message = text; });
        job.startThread();

        while (! finished)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        const auto seconds = secondsSince (start);

        if (! ok)
            std::cerr << "install failed: " << message << std::endl;

        for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
            runTool ({ "rm", "-rf", bundle.getFullPathName() });

        // A successful install leaves its package in the cache; the next job
        // is to download it again.
        DownloadCache().remove (product.sha256);

        return { seconds, placingFrom };
    }

    double timeUnzipAndSync (const juce::File& package, const juce::File& folder)
    {
        const auto destination = folder.getChildFile ("unzipped");
        settleDisk();
        const auto start = juce::Time::getHighResolutionTicks();

        if (const auto error = runTool ({ "/bin/sh", "-c", "unzip -q \"$1\" -d \"$2\" && sync", "sh",
                                          package.getFullPathName(), destination.getFullPathName() });
            error.isNotEmpty())
            std::cerr << error << std::endl;

        const auto seconds = secondsSince (start);
        runTool ({ "rm", "-rf", destination.getFullPathName() });
        return seconds;
    }
}

int main (int argc, char** argv)
{
    const auto runs = runsAsked (argc, argv, 3);
    juce::ScopedJuceInitialiser_GUI framework;

    const auto home = useScratchHome();

    ReferenceServer server;

    if (! server.isRunning())
    {
        std::cerr << "The reference server didn't start." << std::endl;
        return 1;
    }

    const auto scratch = home.getChildFile ("bench");
    std::cout << "load average at the start: " << loadAverage() << std::endl;

    for (const auto files : fileCounts)
    {
        std::cout << "Building a package of " << files << " files..." << std::endl;
        const auto name = "MySynth-" + juce::String (files) + ".zip";
        const auto package = makePackage (scratch, server.packageFile (name), files);

        const auto product = productServedAt (server.url() + "/v1/files/" + name, package);

        std::vector<double> jobTimes, referenceTimes;

        for (int run = 0; run < runs; ++run)
        {
            referenceTimes.push_back (timeUnzipAndSync (package, scratch));
            const auto job = timeJob (product);
            jobTimes.push_back (job.seconds);

            std::cout << "  " << files << " files, run " << run + 1 << ": unzip -q && sync " << referenceTimes.back()
                      << " s, job " << job.seconds << " s (placing from " << job.placingFrom << " s), job / reference "
                      << juce::String (job.seconds / referenceTimes.back(), 3) << "; load " << loadAverage() << std::endl;
        }

        const auto job = median (jobTimes), reference = median (referenceTimes);
        std::cout << files << " files, package " << product.size << " bytes, " << runs << " runs: median unzip -q && sync "
                  << reference << " s, median job " << job << " s, job / reference " << verdict (job / reference, target)
                  << std::endl;

        package.deleteFile();
    }

    std::cout << "load average at the end: " << loadAverage() << std::endl;
    runTool ({ "rm", "-rf", home.getFullPathName() });
    return 0;
}
