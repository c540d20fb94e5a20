// Times `verify`'s full check of an installed bundle against sha256sum of
// the same files, both from the page cache, in the same run: a plug-in laid
// out as sample libraries are (a few large sample files, many small presets
// and resources), and prints each time and their ratio.
//
//   verify_benchmark [total MiB, 512 unless given]

#include "support/RandomBytes.h"
#include "support/TemporaryFolder.h"
#include "verify/BundleContents.h"
#include "verify/CopyCheck.h"
#include "verify/FileDigest.h"

#include <iostream>
#include <thread>

namespace
{
    double secondsOf (const std::function<void()>& work)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    juce::File makeBundle (const juce::File& folder, juce::int64 totalBytes)
    {
        const auto bundle = folder.getChildFile ("Glass Organ.vst3");
        const auto samples = bundle.getChildFile ("Contents/Resources/Samples");
        samples.createDirectory();
        bundle.getChildFile ("Contents/Resources/Presets").createDirectory();

        for (int i = 0; i < 2000; ++i)
            bundle.getChildFile ("Contents/Resources/Presets/preset " + juce::String (i) + ".xml")
                .replaceWithText (juce::String::repeatedString ("<preset/>", 100 + i % 200));

        constexpr int sampleFiles = 8;

        for (int i = 0; i < sampleFiles; ++i)
            writeRandomBytes (samples.getChildFile ("layer " + juce::String (i) + ".bin"), totalBytes / sampleFiles, i + 1);

        return bundle;
    }

    PlacedFiles recordOf (const juce::File& bundle)
    {
        PlacedFiles placed { "glass-organ", "2.1.0", {}, 0, {}, { { bundle.getFullPathName(), {} } } };

        for (auto [path, file] : bundleContents (bundle))
        {
            file.sha256 = fileDigest (bundle.getChildFile (path), {}, {}).value_or ("");
            placed.bundles[0].files.push_back (file);
        }

        return placed;
    }

    double sha256sumSeconds (const juce::File& bundle)
    {
        return secondsOf ([&]
        {
            juce::ChildProcess tool;
            tool.start (juce::StringArray { "/bin/sh", "-c", "cd \"$1\" && find . -type f -print0 | xargs -0 sha256sum > /dev/null", "sh",
                                            bundle.getFullPathName() });
            tool.readAllProcessOutput();
            tool.waitForProcessToFinish (-1);
        });
    }
}

int main (int argc, char** argv)
{
    const auto mebibytes = argc > 1 ? juce::String (argv[1]).getLargeIntValue() : 512;
    const auto folder = makeTemporaryFolder ("/tmp/quenlor-verify-bench-XXXXXX");
    const auto bundle = makeBundle (folder, mebibytes << 20);

    // Taking the record reads every file once, so both runs start from the page cache.
    const auto placed = recordOf (bundle);
    CopyCheckResult result;

    const auto ours = secondsOf ([&] { result = CopyCheck::full (placed); });
    const auto reference = sha256sumSeconds (bundle);
    const auto oursAgain = secondsOf ([&] { result = CopyCheck::full (placed); });
    const auto referenceAgain = sha256sumSeconds (bundle);

    const auto best = juce::jmin (ours, oursAgain), bestReference = juce::jmin (reference, referenceAgain);
    std::cout << "verify of " << result.recorded << " files, " << mebibytes << " MiB ("
              << juce::String (std::thread::hardware_concurrency()) << " cores)\n"
              << "  verify:     " << juce::String (best, 3) << " s  (" << juce::String ((double) mebibytes / best, 1) << " MiB/s)"
              << (result.matches() ? "" : "  DID NOT MATCH") << "\n"
              << "  sha256sum:  " << juce::String (bestReference, 3) << " s  (" << juce::String ((double) mebibytes / bestReference, 1) << " MiB/s)\n"
              << "  ratio verify / sha256sum: " << juce::String (best / bestReference, 2) << std::endl;

    folder.deleteRecursively();
    return result.matches() ? 0 : 1;
}
