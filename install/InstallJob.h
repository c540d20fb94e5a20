#pragma once

#include "catalog/Product.h"
#include "install/BundlePlacing.h"
#include "install/InstallWorkFolder.h"
#include "install/PlacedFiles.h"
#include "server/ServerAnswer.h"

class PackageUnpack;

#include <atomic>
#include <functional>
#include <vector>

/** Installs or updates one product on a thread of its own, in steps: takes
    its private work folder (InstallWorkFolder), fetches the package and
    checks its fingerprint (PackageFetch), unpacks it (PackageUnpack), checks
    each bundle's code signature, and replaces the product's bundles
    all-or-nothing (BundlePlacing), putting the previous ones back if any
    step fails. Progress and the single outcome reach the message
    thread through the two callbacks.

    Asking the thread to stop ends a download, an unpack or the wait for the
    bundles to reach the disk at once; once the job has begun moving bundles
    it always finishes that work, and the destructor waits for it.

    The job owns its work folder through a lock for as long as it runs, and
    leaves in it, on disk, what a later start needs to undo its moves should
    it be killed; its success is final from the moment the folder is
    renamed as finished. */
class InstallJob final : public juce::Thread
{
public:
    using ProgressCallback = std::function<void (const juce::String& text, double fraction)>;
    using FinishCallback = std::function<void (bool ok, const juce::String& message)>;

    /** Moves a file or bundle, returning false when it could not. The job
        makes every move of its bundles through one of these, so that a test
        can make a chosen move fail. */
    using Mover = BundlePlacing::Mover;

    /** Whether the standalone app is placed too. Many effects have none, so
        an app that the user only left ticked by default is placed when the
        package holds one, and its absence is then no failure. */
    enum class StandaloneApp { leaveOut, place, placeIfInPackage };

    InstallJob (Product product, StandaloneApp app, ProgressCallback onProgress, FinishCallback onFinish,
                Mover mover = moveFile);

    InstallJob (Product product, bool withApp, ProgressCallback onProgress, FinishCallback onFinish,
                Mover mover = moveFile);
    ~InstallJob() override;

    void run() override;

    static bool moveFile (const juce::File& from, const juce::File& to);

    /** The download server's host and last status, for a failure's details.
        Read it once the job has posted its outcome. */
    const ServerAnswer& downloadServer() const noexcept { return downloadAnswer; }

    /** The folder a job for the product works in, locked while it runs. */
    static juce::File workFolderFor (const juce::String& productId);

    /** Makes the job a repair: it puts back the version that the product's
        install recorded, and its outcome and its log line call it a repair.
        Called before the thread starts. */
    void makeRepair() noexcept                          { repair = true; }

private:
    juce::Result downloadAndPlace();
    juce::Result placeAndRecord (const std::vector<BundlePlacing::Bundle>& bundles, const PackageUnpack& unpack);
    PlacedFiles placedFilesOf (const std::vector<BundlePlacing::Bundle>& bundles, const PackageUnpack& unpack) const;
    std::vector<BundlePlacing::Bundle> bundlesToPlace() const;
    bool packageHoldsApp() const;
    static juce::Result checkUnpacked (const std::vector<BundlePlacing::Bundle>& bundles);
    juce::StringArray trashFormerBundles() const;

    void report (const juce::String& text, double fraction);
    void finish (bool ok, const juce::String& message);
    void logOutcome (bool ok, const juce::String& message) const;

    const Product product;
    const bool withApp;
    const bool appOnlyIfInPackage;
    bool packageHasNoApp = false;
    bool repair = false;
    const ProgressCallback onProgress;
    const FinishCallback onFinish;
    InstallWorkFolder workFolder;
    const Mover move;
    std::atomic<bool> placing { false };
    double startedAt = 0.0;
    juce::int64 bytesDownloaded = -1;
    ServerAnswer downloadAnswer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallJob)
};
