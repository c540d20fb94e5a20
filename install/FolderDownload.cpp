#include "install/FolderDownload.h"
#include "common/FileHandle.h"
#include "install/DownloadCache.h"
#include "install/DurableFiles.h"
#include "install/InstallOutcome.h"
#include "install/OfflineFolder.h"
#include "install/PackageFetch.h"
#include "common/EscapedText.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderDownload::FolderDownload (Product productToSave, juce::File folderToFill, ProgressCallback progress, FinishCallback finished)
    : juce::Thread ("Download " + productToSave.name),
      product (std::move (productToSave)),
      folder (std::move (folderToFill)),
      onProgress (std::move (progress)),
      onFinish (std::move (finished))
{
}

FolderDownload::~FolderDownload()
{
    stopThread (10000);
}

void FolderDownload::run()
{
    if (product.downloadUrl.isEmpty() || product.sha256.isEmpty())
        return finish (Outcome::failed, "This product has no download yet.");

    auto inFolder = product;
    inFolder.packageFile = OfflineFolder::packageFile (folder, product.sha256);

    // Whatever else stands at the package's name was put there by someone
    // else: it is neither read nor replaced.
    if (const auto special = OfflineFolder::specialFileAt (inFolder.packageFile); special.isNotEmpty())
        return finish (Outcome::failed, "The package " + inFolder.packageFile.getFullPathName() + " is " + special
                                            + ", not a file, so it was left as it is. Nothing was downloaded.");

    if (inFolder.packageFile.existsAsFile())
    {
        report ("Checking the copy in the folder...", -1.0);

        if (OfflineFolder::checkPackage (inFolder, [this] { return threadShouldExit(); }).wasOk())
            return finish (Outcome::alreadyThere, "Version " + escapedText (product.version) + " is in the folder already (checked).");

        if (threadShouldExit())
            return finish (Outcome::failed, InstallOutcome::cancelled);

        // Bytes under the fingerprint's name that are not the package's are
        // worth nothing: the package is fetched again.
        if (! inFolder.packageFile.deleteFile())
            return finish (Outcome::failed, "The package " + inFolder.packageFile.getFullPathName()
                                                + " is damaged and couldn't be replaced.");
    }

    if (const auto result = download (inFolder.packageFile); result.failed())
        return finish (Outcome::failed, result.getErrorMessage());

    finish (Outcome::downloaded, "Downloaded version " + escapedText (product.version) + " into the folder ("
                                     + juce::File::descriptionOfSizeInBytes (inFolder.packageFile.getSize()) + ").");
}

juce::Result FolderDownload::download (const juce::File& target)
{
    const auto packages = target.getParentDirectory();

    if (const auto made = packages.createDirectory(); made.failed())
        return juce::Result::fail ("Couldn't make the folder " + packages.getFullPathName() + ": " + made.getErrorMessage());

    const auto part = target.getSiblingFile (target.getFileName() + ".part");
    const auto reporter = [this] (const juce::String& text, double fraction) { report (text, fraction); };
    const auto wasCached = DownloadCache().fileFor (product.sha256).existsAsFile();

    if (const auto fetched = PackageFetch (product, part, {}, *this, reporter).run(); fetched.failed())
    {
        part.deleteFile();
        return fetched;
    }

    // The package reaches the disk before it takes the name that says it is whole.
    {
        const FileHandle written (::open (part.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));

        if (! written.isOpen() || ::fsync (written.get()) != 0)
            return juce::Result::fail ("Couldn't save the package in " + packages.getFullPathName() + ".");
    }

    // The fetch took the package out of the download cache; a repair without
    // the internet may need it there, so what the cache held, it keeps.
    if (wasCached)
        DownloadCache().keepCopy (product.sha256, part);

    // Readable by whoever installs from the folder on another machine.
    part.setReadOnly (false);
    ::chmod (part.getFullPathName().toRawUTF8(), 0644);

    if (! DurableFiles::rename (part, target))
        return juce::Result::fail ("Couldn't save the package as " + target.getFullPathName() + ".");

    return juce::Result::ok();
}

void FolderDownload::report (const juce::String& text, double fraction)
{
    juce::MessageManager::callAsync ([callback = onProgress, text, fraction] { callback (text, fraction); });
}

void FolderDownload::finish (Outcome outcome, const juce::String& message)
{
    juce::MessageManager::callAsync ([callback = onFinish, outcome, message] { callback (outcome, message); });
}
