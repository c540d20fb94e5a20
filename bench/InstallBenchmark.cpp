// Times, on a 1 GiB package of incompressible data served by the reference
// server on loopback, against references taken in the same run:
// - the whole install job against curl -o of the same package alone;
// - the job's download-and-hash step alone against curl -o, run by run;
// - a download cut at half and resumed against an uncut one;
// - the job against the same job without the syncs that make the placed
//   bundles durable;
// - the job against curl -o once more, with the server's line slowed to a
//   fast home connection's speed, where the network and not the processor
//   holds the download back, as it does away from loopback;
// and prints the medians, their ratios beside the targets, the processor
// time of the job and of curl, the time a plain copy of the package takes
// to reach the disk (the disk's share of any install whose bundles are
// durable when it ends), the peak resident memory and the machine's load. Where /proc/stat is
// there, each job also prints how long the machine's processors stood
// idle during it, and how much of that was waiting on the disk.
//
//   install_benchmark [runs]

#include "BenchmarkSteps.h"
#include "install/DownloadCache.h"
#include "install/DurableFiles.h"
#include "install/InstallJob.h"
#include "install/Locations.h"
#include "install/PackageDownload.h"
#include "platform/Platform.h"
#include "support/RandomBytes.h"
#include "support/ReferenceServer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace BenchmarkSteps;

    constexpr juce::int64 packageBytes = juce::int64 (1) << 30;

    // A 1 Gbit/s line.
    constexpr juce::int64 lineBytesPerSecond = 125'000'000;

    juce::File makePackage (const juce::File& folder, const juce::File& zip)
    {
        const auto content = folder.getChildFile ("content");
        const auto samples = content.getChildFile ("MySynth.vst3/Contents/Resources/samples.bin");
        samples.getParentDirectory().createDirectory();
        writeRandomBytes (samples, packageBytes, 42);
        content.getChildFile ("MySynth.component/Contents").createDirectory();
        content.getChildFile ("MySynth.app/Contents").createDirectory();

        const auto error = runTool ({ "/bin/sh", "-c", "cd \"$1\" && zip -0 -qry \"$2\" .", "sh",
                                      content.getFullPathName(), zip.getFullPathName() });
        content.deleteRecursively();

        if (error.isNotEmpty())
            std::cerr << error << std::endl;

        return zip;
    }

    double secondsOf (const timeval& time)
    {
        return static_cast<double> (time.tv_sec) + static_cast<double> (time.tv_usec) / 1e6;
    }

    /** User and system time of this process (RUSAGE_SELF) or of its children
        that have ended (RUSAGE_CHILDREN). */
    double processorSeconds (int whose)
    {
        rusage usage {};
        getrusage (whose, &usage);
        return secondsOf (usage.ru_utime) + secondsOf (usage.ru_stime);
    }

    /** The machine's idle and disk-waiting time so far, summed over its
        processors, from /proc/stat; nothing where there is none. */
    struct IdleTime
    {
        double idle = 0, waitingOnDisk = 0;
        bool known = false;
    };

    IdleTime machineIdleTime()
    {
        std::ifstream stat ("/proc/stat");
        std::string label;
        double user, nice, system, idle, waitingOnDisk;

        if (! (stat >> label >> user >> nice >> system >> idle >> waitingOnDisk) || label != "cpu")
            return {};

        const auto ticksPerSecond = static_cast<double> (::sysconf (_SC_CLK_TCK));
        return { (idle + waitingOnDisk) / ticksPerSecond, waitingOnDisk / ticksPerSecond, true };
    }

    juce::String idleTimeSince (const IdleTime& start)
    {
        const auto end = machineIdleTime();

        if (! start.known || ! end.known)
            return {};

        return "; processors idle " + juce::String (end.idle - start.idle, 2) + " s, of which waiting on the disk "
             + juce::String (end.waitingOnDisk - start.waitingOnDisk, 2) + " s";
    }

    /** Wall-clock and processor seconds of one timed step. */
    struct Timing
    {
        double seconds = 0, processor = 0;
    };

    Timing timeJob (const Product& product, bool durable)
    {
        DurableFiles::syncBundlesForBenchmark (durable);
        bool finished = false, ok = false;
        juce::String message;
        settleDisk();
        const auto idleAtStart = machineIdleTime();
        const auto processorAtStart = processorSeconds (RUSAGE_SELF);
        const auto start = juce::Time::getHighResolutionTicks();

        juce::StringArray seen, phases;

        InstallJob job (product, true,
                        [&] (const juce::String& text, double)
                        {
                            // A download's status changes with every report; its first word names the phase.
                            if (seen.addIfNotAlreadyThere (text.upToFirstOccurrenceOf (" ", false, false)))
                                phases.add (text + " " + juce::String (secondsSince (start), 2));
                        },
                        [&] (bool success, const juce::String& text) { finished = true; ok = success; message = text; });
        job.startThread();

        while (! finished)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        const auto seconds = secondsSince (start);
        const auto processor = processorSeconds (RUSAGE_SELF) - processorAtStart;
        phases.add ("finished " + juce::String (seconds, 2) + "; processor time " + juce::String (processor, 2) + " s"
                    + idleTimeSince (idleAtStart));
        std::cout << "  job" << (durable ? "" : " without the final syncs")
                  << " phases (start time in s): " << phases.joinIntoString (", ") << std::endl;

        if (! ok)
            std::cerr << "install failed: " << message << std::endl;

        for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
            bundle.deleteRecursively();

        // A successful install leaves its package in the cache; the next job
        // is to download it again.
        DownloadCache().remove (product.sha256);

        return { seconds, processor };
    }

    Timing timeCurl (const juce::String& url, const juce::File& folder)
    {
        const auto download = folder.getChildFile ("curl.zip");
        settleDisk();
        const auto processorAtStart = processorSeconds (RUSAGE_CHILDREN);
        const auto start = juce::Time::getHighResolutionTicks();

        if (const auto error = runTool ({ "curl", "-sf", "-o", download.getFullPathName(), url }); error.isNotEmpty())
            std::cerr << error << std::endl;

        const auto seconds = secondsSince (start);
        const auto processor = processorSeconds (RUSAGE_CHILDREN) - processorAtStart;
        download.deleteFile();
        return { seconds, processor };
    }

    /** The job's download step alone; with a cut, the server drops the
        connection once, halfway, and the download asks for the rest. */
    double timeDownload (const Product& product, const juce::File& folder, const ReferenceServer& server, bool cut)
    {
        const auto file = folder.getChildFile ("download.zip");

        if (cut)
            server.post ("/test/fault", juce::JSON::parse ("{\"fault\": \"cut-download\", \"once\": true}"));

        settleDisk();
        const auto start = juce::Time::getHighResolutionTicks();
        PackageDownload download (product.downloadUrl, product.sha256, product.size);
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
        const auto result = download.saveTo (fd);
        ::close (fd);
        const auto seconds = secondsSince (start);
        server.setFault ("");

        if (result.failed())
            std::cerr << "download failed: " << result.getErrorMessage() << std::endl;

        file.deleteFile();
        return seconds;
    }

    /** Copies the package and flushes the copy to the drive the way the
        install makes its bundles durable: the disk's share of any install. */
    double timeDurableCopy (const juce::File& package, const juce::File& folder)
    {
        const auto copy = folder.getChildFile ("durable.zip");
        settleDisk();
        const auto start = juce::Time::getHighResolutionTicks();

        if (! package.copyFileTo (copy))
            std::cerr << "could not copy the package" << std::endl;

        if (const auto descriptor = ::open (copy.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC); descriptor >= 0)
        {
            Platform::flushToDrive (descriptor);
            ::close (descriptor);
        }

        const auto seconds = secondsSince (start);
        copy.deleteFile();
        return seconds;
    }

    void setLineSpeed (const ReferenceServer& server, juce::int64 bytesPerSecond)
    {
        server.post ("/test/line-speed", juce::JSON::parse ("{\"bytesPerSecond\": " + juce::String (bytesPerSecond) + "}"));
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
    const auto runs = runsAsked (argc, argv, 5);
    juce::ScopedJuceInitialiser_GUI framework;

    const auto home = useScratchHome();

    ReferenceServer server;

    if (! server.isRunning())
    {
        std::cerr << "The reference server didn't start." << std::endl;
        return 1;
    }

    std::cout << "Building a 1 GiB package..." << std::endl;
    const auto package = makePackage (home.getChildFile ("bench"), server.packageFile ("MySynth-bench.zip"));

    const auto product = productServedAt (server.url() + "/v1/files/MySynth-bench.zip", package);

    const auto scratch = home.getChildFile ("bench");
    std::vector<double> jobTimes, undurableJobTimes, downloadTimes, curlTimes, resumedTimes, durableCopyTimes;
    std::vector<double> jobProcessorTimes, curlProcessorTimes;
    const auto residentBeforeJobs = peakResidentMiB();
    auto everyRunWithin = true;

    std::cout << "load average at the start: " << loadAverage() << std::endl;

    for (int run = 0; run < runs; ++run)
    {
        const auto curlRun = timeCurl (product.downloadUrl, scratch);
        curlTimes.push_back (curlRun.seconds);
        curlProcessorTimes.push_back (curlRun.processor);
        downloadTimes.push_back (timeDownload (product, scratch, server, false));
        const auto jobRun = timeJob (product, true);
        jobTimes.push_back (jobRun.seconds);
        jobProcessorTimes.push_back (jobRun.processor);
        undurableJobTimes.push_back (timeJob (product, false).seconds);
        resumedTimes.push_back (timeDownload (product, scratch, server, true));
        durableCopyTimes.push_back (timeDurableCopy (package, scratch));

        const auto ratio = downloadTimes.back() / curlTimes.back();
        everyRunWithin = everyRunWithin && ratio <= 1.1;

        std::cout << "run " << run + 1 << ": curl -o " << curlTimes.back() << " s, download and hash " << downloadTimes.back()
                  << " s (" << verdict (ratio, 1.1) << "), job " << jobTimes.back() << " s, job without the final syncs "
                  << undurableJobTimes.back() << " s, resumed at half " << resumedTimes.back() << " s, durable copy "
                  << durableCopyTimes.back() << " s; load "
                  << loadAverage() << std::endl;
    }

    std::vector<double> lineCurlTimes, lineJobTimes, undurableLineJobTimes;
    setLineSpeed (server, lineBytesPerSecond);

    for (int run = 0; run < runs; ++run)
    {
        lineCurlTimes.push_back (timeCurl (product.downloadUrl, scratch).seconds);
        lineJobTimes.push_back (timeJob (product, true).seconds);
        undurableLineJobTimes.push_back (timeJob (product, false).seconds);
        std::cout << "run " << run + 1 << " on a 1 Gbit/s line: curl -o " << lineCurlTimes.back() << " s, job "
                  << lineJobTimes.back() << " s (" << verdict (lineJobTimes.back() / lineCurlTimes.back(), 1.5)
                  << "), job without the final syncs " << undurableLineJobTimes.back() << " s" << std::endl;
    }

    setLineSpeed (server, 0);
    DurableFiles::syncBundlesForBenchmark (true);

    const auto job = median (jobTimes), undurableJob = median (undurableJobTimes);
    const auto curl = median (curlTimes), download = median (downloadTimes), resumed = median (resumedTimes);

    std::cout << "package: " << product.size << " bytes, " << runs << " runs each\n"
              << "median curl -o: " << curl << " s\n"
              << "median install job: " << job << " s\n"
              << "job / curl -o: " << verdict (job / curl, 1.5) << "\n"
              << "median processor time, the server's not counted: job " << median (jobProcessorTimes) << " s, curl -o "
              << median (curlProcessorTimes) << " s, on " << juce::SystemStats::getNumCpus() << " processors\n"
              << "median download and hash: " << download << " s\n"
              << "download and hash / curl -o: median " << download / curl << "; every run within 1.1: "
              << (everyRunWithin ? "yes" : "NO") << "\n"
              << "median download cut at half and resumed: " << resumed << " s\n"
              << "resumed / uncut download: " << verdict (resumed / download, 1.1) << "\n"
              << "median job without the final syncs: " << undurableJob << " s\n"
              << "job / job without the final syncs: " << verdict (job / undurableJob, 1.2) << "\n"
              << "median durable copy of the package: " << median (durableCopyTimes) << " s (job / durable copy: "
              << juce::String (job / median (durableCopyTimes), 3) << ")\n"
              << "on a 1 Gbit/s line, median curl -o: " << median (lineCurlTimes) << " s, median install job: "
              << median (lineJobTimes) << " s, job / curl -o: " << verdict (median (lineJobTimes) / median (lineCurlTimes), 1.5)
              << ", job / job without the final syncs: " << verdict (median (lineJobTimes) / median (undurableLineJobTimes), 1.2) << "\n"
              << "peak resident memory: " << peakResidentMiB() << " MiB (" << residentBeforeJobs
              << " MiB before the first job; target at most 64 MiB)\n"
              << "load average at the end: " << loadAverage() << std::endl;

    home.deleteRecursively();
    return 0;
}
