#include "install/InstallJob.h"
#include "install/BundleVersion.h"
#include "install/DownloadCache.h"
#include "install/InstallOutcome.h"
#include "install/Locations.h"
#include "install/PackageFetch.h"
#include "install/PackageUnpack.h"
#include "install/PlainName.h"
#include "platform/CodeSignature.h"
#include "platform/KeepAwake.h"
#include "platform/Platform.h"
#include "storage/SupportLog.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }
}

InstallJob::InstallJob (Product productToInstall, StandaloneApp app, ProgressCallback progress, FinishCallback finished,
                        Mover mover)
    : juce::Thread ("Install " + productToInstall.name),
      product (std::move (productToInstall)),
      withApp (app != StandaloneApp::leaveOut),
      appOnlyIfInPackage (app == StandaloneApp::placeIfInPackage),
      onProgress (std::move (progress)),
      onFinish (std::move (finished)),
      workFolder (product.id),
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
    // when this reads false no move will be made; until that look, it also
    // looks while its bundles are made to reach the disk, so the wait here
    // is short.
    if (placing.load())
        waitForThreadToExit (-1);

    stopThread (10000);
}

// One rename: the job moves bundles only within a volume, and a copy that
// stands in for a failed rename would leave half a bundle behind.
bool InstallJob::moveFile (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

juce::File InstallJob::workFolderFor (const juce::String& productId)
{
    return InstallWorkFolder::forProduct (productId);
}

void InstallJob::run()
{
    const Platform::KeepAwake awake ("Installing " + product.name);
    startedAt = juce::Time::getMillisecondCounterHiRes();
    const auto result = downloadAndPlace();

    // Kept either way: a failed unpack or placing never costs a second
    // download, and a repair of what was placed needs none.
    if (workFolder.isTaken())
        DownloadCache().keepAgain (product.sha256, workFolder.package());

    if (result.failed())
        return finish (false, result.getErrorMessage());

    if (repair)
        finish (true, InstallOutcome::repaired (product, trashFormerBundles()));
    else
        finish (true, InstallOutcome::installed (product, packageHasNoApp, trashFormerBundles(),
                                                 readBundleVersion (Locations::au (product))));
}

juce::Result InstallJob::downloadAndPlace()
{
    if (product.downloadUrl.isEmpty() || product.sha256.isEmpty())
        return fail ("This product has no download yet.");

    if (! hasPlainNames (product))
        return fail (unsafeNamesMessage (product));

    if (const auto taken = workFolder.take (product.name); taken.failed())
        return taken;

    const auto reporter = [this] (const juce::String& text, double fraction) { report (text, fraction); };
    PackageFetch fetch (product, workFolder.package(), workFolder.earlyCopies(), *this, reporter);
    const auto fetched = fetch.run();
    bytesDownloaded = fetch.bytesFetched();
    downloadAnswer = fetch.serverAnswer();

    if (fetched.failed())
        return fetched;

    report ("Unpacking...", -1.0);
    PackageUnpack unpack (workFolder.package(), workFolder.unpacked(), *this, fetch.earlyCopies());
    const auto unpacked = unpack.run();
    workFolder.earlyCopies().deleteRecursively();

    if (unpacked.failed())
        return unpacked;

    packageHasNoApp = withApp && appOnlyIfInPackage && ! packageHoldsApp();
    const auto bundles = bundlesToPlace();

    if (const auto checked = checkUnpacked (bundles); checked.failed())
        return checked;

    report ("Installing...", -1.0);

    // Announced before the last look at the stop request: see the destructor.
    placing.store (true);

    if (threadShouldExit())
        return fail (InstallOutcome::cancelled);

    return placeAndRecord (bundles, unpack);
}

// The record of what was placed goes while the bundles move, so that a job
// killed then leaves the product unknown rather than wrongly damaged; when
// the previous bundles are put back, so is their record.
juce::Result InstallJob::placeAndRecord (const std::vector<BundlePlacing::Bundle>& bundles, const PackageUnpack& unpack)
{
    const auto before = PlacedFiles::read (product.id);
    PlacedFiles::forget (product.id);

    const auto placed = BundlePlacing (workFolder, move, [this] { return threadShouldExit(); }).place (bundles);

    if (placed.wasOk())
        placedFilesOf (bundles, unpack).write();
    else if (before.has_value())
        before->write();

    return placed;
}

PlacedFiles InstallJob::placedFilesOf (const std::vector<BundlePlacing::Bundle>& bundles, const PackageUnpack& unpack) const
{
    PlacedFiles placed { product.id, product.version, product.sha256, product.size, product.downloadUrl, {}, {} };

    // A placed app has left the unpacked folder; one left out is still in it.
    placed.packageHoldsApp = (withApp && ! packageHasNoApp) || packageHoldsApp();

    for (const auto& bundle : bundles)
        placed.bundles.push_back ({ bundle.target.getFullPathName(), unpack.placedIn (bundle.source.getFileName()) });

    return placed;
}

// Every bundle is there, a folder, and intact, before anything is replaced.
juce::Result InstallJob::checkUnpacked (const std::vector<BundlePlacing::Bundle>& bundles)
{
    // A link at the top of the package is no bundle, whatever it points to.
    for (const auto& bundle : bundles)
        if (! bundle.source.isDirectory() || bundle.source.isSymbolicLink())
            return fail ("The package is missing " + bundle.source.getFileName() + ". Nothing was installed.");

    for (const auto& bundle : bundles)
        if (! Platform::codeSignatureHolds (bundle.source))
            return fail (bundle.source.getFileName() + " in the download is damaged: its code signature doesn't match "
                         "its contents. Nothing was installed.");

    return juce::Result::ok();
}

std::vector<BundlePlacing::Bundle> InstallJob::bundlesToPlace() const
{
    const auto unpacked = workFolder.unpacked();

    std::vector<BundlePlacing::Bundle> bundles {
        { unpacked.getChildFile (product.bundleName + ".component"), Locations::au (product) },
        { unpacked.getChildFile (product.bundleName + ".vst3"), Locations::vst3 (product) }
    };

    if (withApp && ! packageHasNoApp)
        bundles.push_back ({ unpacked.getChildFile (product.bundleName + ".app"), Locations::app (product) });

    return bundles;
}

bool InstallJob::packageHoldsApp() const
{
    const auto app = workFolder.unpacked().getChildFile (product.bundleName + ".app");
    return app.exists() || app.isSymbolicLink();
}

// Once the product is in place under its current name, its bundles under
// earlier names go to the Trash; those the Trash refuses are named.
juce::StringArray InstallJob::trashFormerBundles() const
{
    juce::StringArray notMoved;

    for (const auto& bundle : Locations::former (product))
        if (bundle.exists() && ! Platform::moveToTrash (bundle))
            notMoved.add (bundle.getFileName());

    return notMoved;
}

//==============================================================================
void InstallJob::report (const juce::String& text, double fraction)
{
    juce::MessageManager::callAsync ([callback = onProgress, text, fraction] { callback (text, fraction); });
}

void InstallJob::finish (bool ok, const juce::String& message)
{
    if (placing.load()) Platform::refreshAudioUnitRegistry();

    workFolder.release (ok);
    logOutcome (ok, message);

    juce::MessageManager::callAsync ([callback = onFinish, ok, message] { callback (ok, message); });
}

void InstallJob::logOutcome (bool ok, const juce::String& message) const
{
    SupportLog::Entry entry;
    entry.action = repair ? "repair" : product.installedVersion.isEmpty() ? "install" : "update";
    entry.productId = product.id;

    // A repair puts back the version it names, whatever the damaged copy says now.
    entry.fromVersion = repair ? product.version : product.installedVersion;
    entry.toVersion = product.version;
    entry.bytes = bytesDownloaded;
    entry.seconds = (juce::Time::getMillisecondCounterHiRes() - startedAt) / 1000.0;
    entry.ok = ok;
    entry.message = message;
    SupportLog::record (entry);
}
