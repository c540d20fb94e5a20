#include "install/PackageFetch.h"
#include "install/DownloadCache.h"
#include "install/DownloadStatus.h"
#include "common/FileHandle.h"
#include "install/OfflineFolder.h"
#include "install/PackageDownload.h"
#include "install/StopWatcher.h"
#include "install/TimeLeftEstimate.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace
{
    constexpr juce::uint32 reportIntervalMs = 51;

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }
}

PackageFetch::PackageFetch (const Product& productToFetch, juce::File packageFile, juce::File copiesFolder,
                            juce::Thread& jobThread, Report reporter)
    : product (productToFetch), destination (std::move (packageFile)), earlyCopiesFolder (std::move (copiesFolder)),
      job (jobThread), report (std::move (reporter))
{
}

juce::Result PackageFetch::run()
{
    if (product.packageFile != juce::File())
        return copyFromFolder();

    report ("Connecting...", -1.0);

    const DownloadCache cache;
    auto file = cache.open (product.sha256, product.size);
    const auto cached = file.isOpen();

    // Without a cache it can trust, the download lives and dies with the job.
    if (! cached)
        file = FileHandle (::open (destination.getFullPathName().toRawUTF8(),
                                   O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));

    if (! file.isOpen())
        return fail ("Couldn't save the download: " + juce::String (std::strerror (errno)));

    PackageDownload packageDownload (product.downloadUrl, product.sha256, product.size);
    EarlyUnpack early (file.get(), product.size, earlyCopiesFolder);
    TimeLeftEstimate estimate;
    auto lastReport = juce::Time::getMillisecondCounter();

    packageDownload.onCut = [&early] (juce::int64 length) { early.cutTo (length); };
    packageDownload.onProgress = [&] (juce::int64 received, juce::int64 total)
    {
        early.grewTo (received);
        bytes = received;
        const auto now = juce::Time::getMillisecondCounter();

        if (now - lastReport < reportIntervalMs)
            return;

        lastReport = now;
        estimate.add (now / 1000.0, received);
        report (downloadStatusText (estimate, received, total),
                total > 0 ? static_cast<double> (received) / static_cast<double> (total) : -1.0);
    };

    const auto result = [&]
    {
        const StopWatcher watcher (job, [&packageDownload] { packageDownload.stop(); });
        return packageDownload.saveTo (file.get());
    }();

    answer = packageDownload.lastAnswer();
    const auto copiedEarly = early.finish (result.wasOk());

    if (cached)
    {
        const auto kept = cache.fileFor (product.sha256);

        if (result.wasOk() && ! kept.moveFileTo (destination))
            return fail ("Couldn't save the download: it couldn't be moved into the work folder.");

        // Bytes that failed the fingerprint have been thrown away; the empty file goes too.
        if (result.failed() && kept.getSize() == 0)
            kept.deleteFile();
    }

    if (result.failed())
    {
        earlyCopiesFolder.deleteRecursively();
        return result;
    }

    copies = copiedEarly;
    bytes = destination.getSize();
    report ("Checking the download...", -1.0);
    return juce::Result::ok();
}

// A package from a folder made by `quenlor-plugins download` is copied into
// the work folder and checked on the way: the copy, not the folder's file,
// is what gets unpacked, so nothing can change it between check and use.
juce::Result PackageFetch::copyFromFolder()
{
    report ("Copying from the folder...", -1.0);

    FileHandle file (::open (destination.getFullPathName().toRawUTF8(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));

    if (! file.isOpen())
        return fail ("Couldn't save the package: " + juce::String (std::strerror (errno)));

    auto lastReport = juce::Time::getMillisecondCounter();

    const auto result = OfflineFolder::readPackage (product, file.get(), [this] { return job.threadShouldExit(); },
                                                    [&] (juce::int64 done, juce::int64 total)
    {
        bytes = done;
        const auto now = juce::Time::getMillisecondCounter();

        if (now - lastReport < reportIntervalMs)
            return;

        lastReport = now;
        report ("Copying from the folder... " + juce::File::descriptionOfSizeInBytes (done) + " of "
                    + juce::File::descriptionOfSizeInBytes (total),
                total > 0 ? static_cast<double> (done) / static_cast<double> (total) : -1.0);
    });

    file = {};

    // What failed the check must not be unpacked, nor kept as a download.
    if (result.failed())
    {
        destination.deleteFile();
        return result;
    }

    return juce::Result::ok();
}
