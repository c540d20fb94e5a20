#include "install/InstallJob.h"
#include "install/ArchiveCheck.h"
#include "install/ArchiveUnpacker.h"
#include "install/DownloadCache.h"
#include "install/DownloadStatus.h"
#include "install/DurableFiles.h"
#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "install/PackageDownload.h"
#include "install/PlainName.h"
#include "install/SizeWatcher.h"
#include "install/StopWatcher.h"
#include "install/Subprocess.h"
#include "install/TimeLeftEstimate.h"
#include "platform/Platform.h"
#include "storage/SupportLog.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace
{
    constexpr juce::uint32 reportIntervalMs = 51;

    // Room above an archive's declared total before its unpack is stopped.
    constexpr juce::int64 unpackSlackBytes = 1024 * 1024;

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }

    const juce::String cancelled { "Cancelled." };

    // An unpacker can print a line for every file it meets; a note shows
    // the first few, enough to say what went wrong.
    juce::String firstLinesOf (const juce::String& text)
    {
        constexpr int mostLines = 4;
        constexpr int mostCharacters = 300;

        auto lines = juce::StringArray::fromLines (text);
        auto cut = lines.size() > mostLines;
        lines.removeRange (mostLines, lines.size());
        auto shown = lines.joinIntoString ("\n");

        if (shown.length() > mostCharacters)
        {
            shown = shown.substring (0, mostCharacters).trimEnd();
            cut = true;
        }

        return cut ? shown + " ..." : shown;
    }

    // Left in a work folder that couldn't be recovered once the user has been
    // told so: the next try clears it.
    const char* const toldMarkerName = "told";
}

InstallJob::InstallJob (Product productToInstall, StandaloneApp app, ProgressCallback progress, FinishCallback finished,
                        Mover mover)
    : juce::Thread ("Install " + productToInstall.name),
      product (std::move (productToInstall)),
      withApp (app != StandaloneApp::leaveOut),
      appOnlyIfInPackage (app == StandaloneApp::placeIfInPackage),
      onProgress (std::move (progress)),
      onFinish (std::move (finished)),
      move (std::move (mover))
{
}

InstallJob::InstallJob (Product productToInstall, bool placeApp, ProgressCallback progress, FinishCallback finished,
                        Mover mover)
    : InstallJob (std::move (productToInstall), placeApp ? StandaloneApp::place : StandaloneApp::leaveOut,
                  std::move (progress), std::move (finished), std::move (mover))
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

juce::File InstallJob::workFolderFor (const juce::String& productId)
{
    return Platform::temporaryFolder().getChildFile ("install-" + productId);
}

void InstallJob::run()
{
    startedAt = juce::Time::getMillisecondCounterHiRes();
    const auto result = downloadAndPlace();

    if (result.failed())
    {
        if (workFolder.isDirectory())
            DownloadCache().keepAgain (product.sha256, package());

        return finish (false, result.getErrorMessage());
    }

    finish (true, successText());
}

juce::Result InstallJob::downloadAndPlace()
{
    if (product.downloadUrl.isEmpty() || product.sha256.isEmpty())
        return fail ("This product has no download yet.");

    if (! hasPlainNames (product))
        return fail (unsafeNamesMessage (product));

    if (const auto prepared = prepareWorkFolder(); prepared.failed())
        return prepared;

    if (const auto downloaded = download(); downloaded.failed())
        return downloaded;

    if (const auto unpacked = unpack(); unpacked.failed())
        return unpacked;

    packageHasNoApp = withApp && appOnlyIfInPackage && ! holdsApp();
    const auto parts = partsToPlace();

    // A link at the top of the package is no bundle, whatever it points to.
    for (const auto& part : parts)
        if (! part.source.isDirectory() || part.source.isSymbolicLink())
            return fail ("The package is missing " + part.source.getFileName() + ". Nothing was installed.");

    report ("Installing...", -1.0);

    // Announced before the last look at the stop request: see the destructor.
    placing.store (true);

    if (threadShouldExit())
        return fail (cancelled);

    if (! recordPlacing (parts))
        return fail ("Couldn't prepare the install. Nothing was installed.");

    const auto placed = place (parts);

    if (placed.wasOk())
        markFinished (parts);

    return placed;
}

//==============================================================================
// The folder is locked for as long as the job runs, so that neither another
// job nor another copy of the application touches it meanwhile. What a
// killed run left in it is rolled back first; a previous copy that cannot
// go back keeps the folder, and the user is told where it is.
juce::Result InstallJob::prepareWorkFolder()
{
    const auto folder = workFolderFor (product.id);
    workFolderLock = std::make_unique<WorkFolderLock> (folder, true);

    if (! workFolderLock->isHeld())
        return fail (product.name + " is already being installed. Try again when it has finished.");

    workFolder = folder;

    if (! recoverInterruptedInstall (folder))
        if (const auto cleared = clearLeftovers(); cleared.failed())
            return cleared;

    WorkFolderLock::empty (folder);
    return juce::Result::ok();
}

// The first time, the user is told what is left where; when they try again,
// the previous copies that could not go back go to the Trash, where nothing
// is lost, and the install goes on.
juce::Result InstallJob::clearLeftovers()
{
    const auto told = workFolder.getChildFile (toldMarkerName);
    juce::StringArray names;

    for (const auto& copy : previousCopiesIn (workFolder))
    {
        if (told.exists() && Platform::moveToTrash (copy))
            continue;

        names.add (bundleNameOf (copy));
    }

    if (names.isEmpty())
        return juce::Result::ok();

    DurableFiles::write (told, {});
    return fail ("An earlier install of " + product.name + " was cut short and couldn't be undone. Nothing was installed. "
                 "What it left (" + names.joinIntoString (", ") + ") is kept in \"" + workFolder.getFullPathName()
                 + "\": try again to move that to the Trash and install anew.");
}

//==============================================================================
// The package is downloaded into the download cache, where a cancel or a quit
// leaves it for the next install to go on from. Only once it matches its
// fingerprint does it move into the work folder, to go with it; an install
// that fails after that gives it back.
juce::Result InstallJob::download()
{
    report ("Connecting...", -1.0);

    const DownloadCache cache;
    auto file = cache.open (product.sha256, product.size);
    const auto cached = file.isOpen();

    // Without a cache it can trust, the download lives and dies with the job.
    if (! cached)
        file = FileHandle (::open (package().getFullPathName().toRawUTF8(),
                                   O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));

    if (! file.isOpen())
        return fail ("Couldn't save the download: " + juce::String (std::strerror (errno)));

    PackageDownload packageDownload (product.downloadUrl, product.sha256, product.size);
    TimeLeftEstimate estimate;
    auto lastReport = juce::Time::getMillisecondCounter();

    packageDownload.onProgress = [&] (juce::int64 received, juce::int64 total)
    {
        bytesDownloaded = received;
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
        const StopWatcher watcher (*this, [&packageDownload] { packageDownload.stop(); });
        return packageDownload.saveTo (file.get());
    }();

    if (cached)
    {
        const auto kept = cache.fileFor (product.sha256);

        if (result.wasOk() && ! kept.moveFileTo (package()))
            return fail ("Couldn't save the download: it couldn't be moved into the work folder.");

        // Bytes that failed the fingerprint have been thrown away; the empty file goes too.
        if (result.failed() && kept.getSize() == 0)
            kept.deleteFile();
    }

    if (result.failed())
        return result;

    bytesDownloaded = package().getSize();
    report ("Checking the download...", -1.0);
    return juce::Result::ok();
}

//==============================================================================
juce::Result InstallJob::unpack()
{
    report ("Unpacking...", -1.0);

    CheckedArchive checked;

    if (const auto check = checkArchive (package(), checked); check.failed())
        return fail ("Couldn't unpack the download: " + check.getErrorMessage());

    const auto unpackFolder = workFolder.getChildFile ("unpacked");

    if (checked.carriesResourceForks())
        return runUnpacker (unpackFolder, checked.declaredTotal + unpackSlackBytes);

    ArchiveUnpacker unpacker (package(), checked, unpackFolder);

    const auto unpacked = [&]
    {
        const StopWatcher watcher (*this, [&unpacker] { unpacker.stop(); });
        return unpacker.unpack();
    }();

    if (threadShouldExit())
        return fail (cancelled);

    if (unpacked.failed())
        return fail ("Couldn't unpack the download: " + unpacked.getErrorMessage());

    return juce::Result::ok();
}

// The system's own unpacker puts back what only it knows how to.
juce::Result InstallJob::runUnpacker (const juce::File& unpackFolder, juce::int64 sizeLimit)
{
    Subprocess unpacker;

    if (! unpacker.start (Platform::unpackCommand (package(), unpackFolder)))
        return fail ("Couldn't start the unpacker.");

    juce::String output;
    auto tooBig = false;

    {
        const StopWatcher watcher (*this, [&unpacker] { unpacker.kill(); });
        SizeWatcher sizeWatcher (unpackFolder, unpacker.processId(), sizeLimit, [&unpacker] { unpacker.kill(); });
        output = firstLinesOf (unpacker.readAllOutput().trim());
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

    if (withApp && ! packageHasNoApp)
        parts.push_back ({ unpacked.getChildFile (product.bundleName + ".app"), Locations::app (product) });

    return parts;
}

bool InstallJob::holdsApp() const
{
    const auto app = workFolder.getChildFile ("unpacked").getChildFile (product.bundleName + ".app");
    return app.exists() || app.isSymbolicLink();
}

// On disk before the first move, so that a later start can take back what a
// killed job had already placed, and nothing else.
bool InstallJob::recordPlacing (const std::vector<Part>& parts) const
{
    std::vector<std::pair<juce::File, juce::File>> bundles;

    for (const auto& part : parts)
        bundles.emplace_back (part.source, part.target);

    return ::recordPlacing (workFolder, bundles);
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

// The success is made lasting in one step, the rename of the work folder to a
// name that recovery only ever deletes; before it, the placed bundles reach
// the disk. Until the rename, a kill rolls the install back; after it, the
// previous copies still inside can go in any order.
void InstallJob::markFinished (const std::vector<Part>& parts)
{
    for (const auto& part : parts)
        DurableFiles::syncFolder (part.target.getParentDirectory());

    const auto finished = finishedFolderFor (workFolder);

    if (DurableFiles::rename (workFolder, finished))
        workFolder = finished;
    else
        discardPlacingRecord (workFolder);
}

juce::String InstallJob::successText()
{
    juce::StringArray notMoved;

    for (const auto& bundle : Locations::former (product))
        if (bundle.exists() && ! Platform::moveToTrash (bundle))
            notMoved.add (bundle.getFileName());

    auto text = "Installed version " + product.version + ". Rescan plug-ins in your DAW if it's open.";

    if (packageHasNoApp)
        text << "\n" << product.name << " has no standalone app: its AU and VST3 are installed.";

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
    if (workFolder != juce::File() && (ok || ! holdsPreviousCopies (workFolder)))
        WorkFolderLock::remove (workFolder);

    workFolderLock.reset();
    logOutcome (ok, message);

    juce::MessageManager::callAsync ([callback = onFinish, ok, message] { callback (ok, message); });
}

void InstallJob::logOutcome (bool ok, const juce::String& message) const
{
    SupportLog::Entry entry;
    entry.action = product.installedVersion.isEmpty() ? "install" : "update";
    entry.productId = product.id;
    entry.fromVersion = product.installedVersion;
    entry.toVersion = product.version;
    entry.bytes = bytesDownloaded;
    entry.seconds = (juce::Time::getMillisecondCounterHiRes() - startedAt) / 1000.0;
    entry.ok = ok;
    entry.message = message;
    SupportLog::record (entry);
}

juce::File InstallJob::package() const
{
    return workFolder.getChildFile ("package.zip");
}
