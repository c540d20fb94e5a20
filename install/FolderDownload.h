#pragma once

#include "catalog/Product.h"

#include <functional>

/** Puts one product's package into a folder of installers (see
    OfflineFolder) on a thread of its own, for `quenlor-plugins download`.
    A package already there under its fingerprint and whole is left as it
    is. Otherwise it is downloaded as an install job downloads it (through
    the download cache, so that a download cut short goes on where it
    stopped next time, with the same retries and checks; a package the cache
    held stays there too, as a copy), lands beside its
    place as SHA256.zip.part and takes its name only once it matches its
    fingerprint and has reached the disk. Asking the thread to stop ends the
    download at once. Progress and the outcome reach the message thread
    through the callbacks. */
class FolderDownload final : public juce::Thread
{
public:
    enum class Outcome { downloaded, alreadyThere, failed };

    using ProgressCallback = std::function<void (const juce::String& text, double fraction)>;
    using FinishCallback = std::function<void (Outcome outcome, const juce::String& message)>;

    FolderDownload (Product product, juce::File folder, ProgressCallback onProgress, FinishCallback onFinish);
    ~FolderDownload() override;

    void run() override;

private:
    juce::Result download (const juce::File& target);
    void report (const juce::String& text, double fraction);
    void finish (Outcome outcome, const juce::String& message);

    const Product product;
    const juce::File folder;
    const ProgressCallback onProgress;
    const FinishCallback onFinish;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderDownload)
};
