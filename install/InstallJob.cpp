#include "install/InstallJob.h"
#include "install/ArchiveCheck.h"
#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "install/PlainName.h"
#include "install/Sha256.h"
#include "install/SizeWatcher.h"
#include "install/StopWatcher.h"
#include "install/Subprocess.h"
#include "platform/Platform.h"

#include <juce_events/juce_events.h>

namespace
{
    constexpr int connectionTimeoutMs = 10000;
    constexpr int smallestRead = 65536;
    constexpr int largestRead = 8 << 20;
    constexpr int fileBufferSize = 16384;
    constexpr juce::uint32 reportIntervalMs = 51;

    // Room above an archive's declared total before its unpack is stopped.
    constexpr juce::int64 unpackSlackBytes = 1024 * 1024;

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }

    const juce::String cancelled { "Cancelled." };

    // The framework's network stream returns only once a read is filled, and
    // moves what it holds in memory on every read. Small reads keep progress
    // and the stop request lively on a slow line; large ones keep a fast line
    // fast. The size doubles while reads fill quickly and halves when they drag.
    int nextReadSize (int size, int count, juce::uint32 tookMs)
    {
        if (count == size && tookMs < reportIntervalMs)
            return juce::jmin (size * 2, largestRead);

        if (tookMs > 2 * reportIntervalMs)
            return juce::jmax (size / 2, smallestRead);

        return size;
    }
}

InstallJob::InstallJob (Product productToInstall, bool placeApp, ProgressCallback progress, FinishCallback finished,
                        Mover mover)
    : juce::Thread ("Install " + productToInstall.name),
      product (std::move (productToInstall)),
      withApp (placeApp),
      onProgress (std::move (progress)),
      onFinish (std::move (finished)),
      move (std::move (mover))
{
}

InstallJob::~InstallJob()
{
    signalThreadShouldExit();

    // Moving bundles is never cut short: a thread killed between two moves
    // could leave the product with neither its previous nor its new bundles.
    // The job looks at the stop request once more before its first move, so
    // when this reads false no move will be made.
    if (placing.load())
        waitForThreadToExit (-1);

    stopThread (10000);
}

bool InstallJob::moveFile (const juce::File& from, const juce::File& to)
{
    return from.moveFileTo (to);
}

void InstallJob::run()
{
    const auto result = downloadAndPlace();

    if (result.failed())
        finish (false, result.getErrorMessage());
    else
        finish (true, tidyUpFormerBundles());
}

juce::Result InstallJob::downloadAndPlace()
{
    if (product.downloadUrl.isEmpty() || product.sha256.isEmpty())
        return fail ("This product has no download yet.");

    if (! hasPlainNames (product))
        return fail (unsafeNamesMessage (product));

    if (const auto prepared = prepareWorkFolder(); prepared.failed())
        return prepared;

    juce::String digest;

    if (const auto downloaded = download (digest); downloaded.failed())
        return downloaded;

    report ("Checking the download...", -1.0);

    if (digest != product.sha256)
        return fail ("The download didn't match its fingerprint (damaged or tampered with). Nothing was installed.");

    if (const auto unpacked = unpack(); unpacked.failed())
        return unpacked;

    const auto parts = partsToPlace();

    for (const auto& part : parts)
        if (! part.source.isDirectory())
            return fail ("The package is missing " + part.source.getFileName() + ". Nothing was installed.");

    report ("Installing...", -1.0);

    // Announced before the last look at the stop request: see the destructor.
    placing.store (true);

    if (threadShouldExit())
        return fail (cancelled);

    if (! listAdded (parts))
        return fail ("Couldn't prepare the install. Nothing was installed.");

    const auto placed = place (parts);

    // Tells a later start that this job got as far as it needed to, should
    // it be killed before its work folder is gone.
    if (placed.wasOk())
        workFolder.getChildFile (placedMarkerName).create();

    return placed;
}

//==============================================================================
// A run that was killed while it placed bundles can have left previous copies
// in the work folder; they go back before it is cleared, and while one
// cannot, the folder stays and nothing is installed, so that the user never
// loses the plug-in they had.
juce::Result InstallJob::prepareWorkFolder()
{
    const auto folder = Platform::temporaryFolder().getChildFile ("install-" + product.id);
    recoverInterruptedInstall (folder);

    if (folder.exists())
        return fail ("An earlier install of " + product.name + " was cut short and couldn't be undone. Nothing was installed.");

    workFolder = folder;
    workFolder.createDirectory();
    return juce::Result::ok();
}

//==============================================================================
juce::Result InstallJob::download (juce::String& digest)
{
    report ("Connecting...", -1.0);

    juce::WebInputStream stream (juce::URL::createWithoutParsing (product.downloadUrl), false);
    stream.withConnectionTimeout (connectionTimeoutMs);

    // Network calls block for as long as the server keeps them waiting.
    const StopWatcher watcher (*this, [&stream] { stream.cancel(); });

    // A refused or failed connection can still "connect", with no HTTP status.
    if (! stream.connect (nullptr) || stream.getStatusCode() == 0)
        return fail (threadShouldExit() ? cancelled
                                        : "Couldn't reach the download server. Check your internet connection.");

    if (const auto status = stream.getStatusCode(); status != 200)
        return fail ("The download server refused (error " + juce::String (status) + ").");

    const auto expectedTotal = product.size > 0 ? product.size : stream.getTotalLength();
    return copyToFile (stream, expectedTotal, digest);
}

// The fingerprint is taken from the bytes as they are written, which proves
// the same as reading the file back, without a second pass over gigabytes.
juce::Result InstallJob::copyToFile (juce::WebInputStream& stream, juce::int64 expectedTotal, juce::String& digest)
{
    juce::FileOutputStream file (package(), fileBufferSize);

    if (file.failedToOpen())
        return fail ("Couldn't save the download: " + file.getStatus().getErrorMessage());

    Sha256 fingerprint;
    juce::HeapBlock<char> buffer (largestRead);
    auto readSize = smallestRead;
    juce::int64 received = 0;
    auto lastReport = juce::Time::getMillisecondCounter();

    for (;;)
    {
        if (threadShouldExit())
            return fail (cancelled);

        const auto readStart = juce::Time::getMillisecondCounter();
        const auto count = stream.read (buffer, readSize);
        readSize = nextReadSize (readSize, count, juce::Time::getMillisecondCounter() - readStart);

        if (count < 0)
            return fail ("The download was interrupted.");

        // A download cut short ends like a complete one; the fingerprint then
        // tells them apart.
        if (count == 0)
        {
            if (threadShouldExit())
                return fail (cancelled);

            break;
        }

        file.write (buffer, static_cast<size_t> (count));
        fingerprint.add (buffer, static_cast<size_t> (count));
        received += count;

        if (const auto now = juce::Time::getMillisecondCounter(); now - lastReport >= reportIntervalMs)
        {
            report ("Downloading...", expectedTotal > 0 ? static_cast<double> (received) / static_cast<double> (expectedTotal) : -1.0);
            lastReport = now;
        }
    }

    file.flush();

    if (file.getStatus().failed())
        return fail ("Couldn't save the download: " + file.getStatus().getErrorMessage());

    digest = fingerprint.finishAsHex();
    return juce::Result::ok();
}

//==============================================================================
juce::Result InstallJob::unpack()
{
    report ("Unpacking...", -1.0);

    juce::int64 declaredTotal = 0;

    if (const auto check = checkArchive (package(), declaredTotal); check.failed())
        return fail ("Couldn't unpack the download: " + check.getErrorMessage());

    return runUnpacker (workFolder.getChildFile ("unpacked"), declaredTotal + unpackSlackBytes);
}

juce::Result InstallJob::runUnpacker (const juce::File& unpackFolder, juce::int64 sizeLimit)
{
    Subprocess unpacker;

    if (! unpacker.start (Platform::unpackCommand (package(), unpackFolder)))
        return fail ("Couldn't start the unpacker.");

    juce::String output;
    auto tooBig = false;

    {
        const StopWatcher watcher (*this, [&unpacker] { unpacker.kill(); });
        SizeWatcher sizeWatcher (unpackFolder, sizeLimit, [&unpacker] { unpacker.kill(); });
        output = unpacker.readAllOutput().trim();
        tooBig = sizeWatcher.passed() || sizeWatcher.passedNow();
    }

    const auto cleanExit = unpacker.waitForCleanExit();

    if (threadShouldExit())
        return fail (cancelled);

    if (tooBig)
        return fail ("Couldn't unpack the download: it unpacks to more than it says it holds.");

    if (! cleanExit)
        return fail ("Couldn't unpack the download: " + (output.isNotEmpty() ? output : "the unpacker " + unpacker.howItEnded() + "."));

    return juce::Result::ok();
}

//==============================================================================
std::vector<InstallJob::Part> InstallJob::partsToPlace() const
{
    const auto unpacked = workFolder.getChildFile ("unpacked");

    std::vector<Part> parts {
        { unpacked.getChildFile (product.bundleName + ".component"), Locations::au (product) },
        { unpacked.getChildFile (product.bundleName + ".vst3"), Locations::vst3 (product) }
    };

    if (withApp)
        parts.push_back ({ unpacked.getChildFile (product.bundleName + ".app"), Locations::app (product) });

    return parts;
}

// Written before the first move, so that a later start can take back what a
// killed first install had already added.
bool InstallJob::listAdded (const std::vector<Part>& parts) const
{
    juce::StringArray added;

    for (const auto& part : parts)
        if (! part.target.exists() && ! part.target.isSymbolicLink())
            added.add (part.target.getFileName());

    return workFolder.getChildFile (addedListName).replaceWithText (added.joinIntoString ("\n"));
}

juce::Result InstallJob::place (const std::vector<Part>& parts)
{
    std::vector<Placed> placed;

    const auto rollBack = [&] (const juce::String& failure)
    {
        return fail (failure + (putBack (placed) ? " Everything was put back the way it was."
                                                 : " Some parts couldn't be put back: please Uninstall, then Install again."));
    };

    for (const auto& part : parts)
    {
        const auto backup = backupIn (workFolder, part.target);
        auto hadOld = false;

        part.target.getParentDirectory().createDirectory();

        if (part.target.exists())
        {
            if (! move (part.target, backup))
                return rollBack ("Couldn't replace the old " + part.target.getFileName() + ". Is it open? Close it and try again.");

            hadOld = true;
        }

        if (! move (part.source, part.target))
        {
            if (hadOld)
                move (backup, part.target);

            return rollBack ("Couldn't install " + part.target.getFileName() + ".");
        }

        placed.push_back ({ part.target, backup, hadOld });
    }

    return juce::Result::ok();
}

bool InstallJob::putBack (const std::vector<Placed>& placed)
{
    auto allPutBack = true;

    for (auto entry = placed.rbegin(); entry != placed.rend(); ++entry)
    {
        if (entry->target.exists()
            && ! move (entry->target, takenBackIn (workFolder, entry->target)))
        {
            allPutBack = false;
            continue;
        }

        if (entry->hadOld && ! move (entry->backup, entry->target))
            allPutBack = false;
    }

    return allPutBack;
}

juce::String InstallJob::tidyUpFormerBundles()
{
    juce::StringArray notMoved;

    for (const auto& bundle : Locations::former (product))
        if (bundle.exists() && ! Platform::moveToTrash (bundle))
            notMoved.add (bundle.getFileName());

    auto text = "Installed version " + product.version + ". Rescan plug-ins in your DAW if it's open.";

    if (! notMoved.isEmpty())
        text << "\nCouldn't move the old " << notMoved.joinIntoString (", ") << " to the Bin: please do that yourself.";

    return text;
}

//==============================================================================
void InstallJob::report (const juce::String& text, double fraction)
{
    juce::MessageManager::callAsync ([callback = onProgress, text, fraction] { callback (text, fraction); });
}

void InstallJob::finish (bool ok, const juce::String& message)
{
    // After a failure, a previous copy that couldn't be put back stays, with
    // its folder, for the next start or install to return.
    if (ok || ! holdsPreviousCopies (workFolder))
        workFolder.deleteRecursively();

    juce::MessageManager::callAsync ([callback = onFinish, ok, message] { callback (ok, message); });
}

juce::File InstallJob::package() const
{
    return workFolder.getChildFile ("package.zip");
}
