#pragma once

#include "catalog/Product.h"
#include "install/WorkFolderLock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Installs or updates one product on a thread of its own: downloads its
    package into a private work folder, checks the fingerprint, unpacks it and
    replaces the product's bundles all-or-nothing, putting the previous ones
    back if any step fails. Progress and the single outcome reach the message
    thread through the two callbacks.

    Asking the thread to stop ends a download or an unpack at once; once the
    job has begun moving bundles it always finishes that work, and the
    destructor waits for it.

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
    using Mover = std::function<bool (const juce::File& from, const juce::File& to)>;

    /** One bundle that has been put in place. */
    struct Placed
    {
        juce::File target;
        juce::File backup;
        bool hadOld = false;
    };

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

    /** The folder a job for the product works in, locked while it runs. */
    static juce::File workFolderFor (const juce::String& productId);

private:
    struct Part
    {
        juce::File source;
        juce::File target;
    };

    juce::Result downloadAndPlace();
    juce::Result prepareWorkFolder();
    juce::Result clearLeftovers();
    juce::Result download();
    juce::Result unpack();
    juce::Result runUnpacker (const juce::File& unpackFolder, juce::int64 sizeLimit);
    std::vector<Part> partsToPlace() const;
    bool holdsApp() const;
    bool recordPlacing (const std::vector<Part>& parts) const;
    juce::Result place (const std::vector<Part>& parts);
    void markFinished (const std::vector<Part>& parts);
    juce::String successText();

    void report (const juce::String& text, double fraction);
    void finish (bool ok, const juce::String& message);
    void logOutcome (bool ok, const juce::String& message) const;
    bool putBack (const std::vector<Placed>& placed);

    juce::File package() const;

    const Product product;
    const bool withApp;
    const bool appOnlyIfInPackage;
    bool packageHasNoApp = false;
    const ProgressCallback onProgress;
    const FinishCallback onFinish;
    juce::File workFolder;
    std::unique_ptr<WorkFolderLock> workFolderLock;
    const Mover move;
    std::atomic<bool> placing { false };
    double startedAt = 0.0;
    juce::int64 bytesDownloaded = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallJob)
};
