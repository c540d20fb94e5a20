#include "install/InterruptedInstalls.h"
#include "install/DurableFiles.h"
#include "install/Locations.h"
#include "install/PlainName.h"
#include "install/WorkFolderLock.h"
#include "platform/Platform.h"

#include <sys/stat.h>

namespace
{
    const char* const backupPrefix = "old-";
    const char* const placingRecordName = "placing";
    const char* const finishedPrefix = "finished-";
    const char* const asideRecordName = "aside";
    // The work folder's name after a dot, as makeAsideFolder names them.
    const char* const asidePrefix = ".install-";

    /** Where a product's bundle called "NAME.EXT" belongs. */
    juce::File placeOf (const juce::String& fileName)
    {
        Product product;
        product.bundleName = fileName.upToLastOccurrenceOf (".", false, false);

        if (! isPlainName (product.bundleName))
            return {};

        const auto extension = fileName.fromLastOccurrenceOf (".", false, false);

        if (extension == "component")  return Locations::au (product);
        if (extension == "vst3")       return Locations::vst3 (product);
        if (extension == "app")        return Locations::app (product);

        return {};
    }

    /** The device and inode of a file or folder, as "DEVICE INODE", or an
        empty string when there is nothing there. Links are not followed. */
    juce::String identityOf (const juce::File& file)
    {
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return {};

        return juce::String (static_cast<juce::uint64> (info.st_dev)) + " " + juce::String (static_cast<juce::uint64> (info.st_ino));
    }

    bool isOccupied (const juce::File& place)
    {
        return place.exists() || place.isSymbolicLink();
    }

    juce::Array<juce::File> backupsIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, false,
                                      juce::String (backupPrefix) + "*",
                                      juce::File::FollowSymlinks::no);
    }

    // One absolute path a line. These folders are deleted whole, so a line
    // that a power cut cut short must not name anything else, such as the
    // bundle folder itself: only a name of their own kind is taken.
    juce::Array<juce::File> asideFoldersOf (const juce::File& workFolder)
    {
        juce::Array<juce::File> folders;

        for (const auto& line : juce::StringArray::fromLines (workFolder.getChildFile (asideRecordName).loadFileAsString()))
            if (juce::File::isAbsolutePath (line) && juce::File (line).getFileName().startsWith (asidePrefix))
                folders.add (juce::File (line));

        return folders;
    }

    // Each line of the record is "DEVICE INODE NAME", the name last as it
    // may hold spaces. A bundle at NAME's place with that identity is the
    // one the job brought: nothing else can have it while that bundle exists.
    bool takeAwayPlaced (const juce::File& workFolder)
    {
        auto allTaken = true;

        for (const auto& line : juce::StringArray::fromLines (workFolder.getChildFile (placingRecordName).loadFileAsString()))
        {
            const auto device = line.upToFirstOccurrenceOf (" ", false, false);
            const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
            const auto identity = device + " " + rest.upToFirstOccurrenceOf (" ", false, false);
            const auto place = placeOf (rest.fromFirstOccurrenceOf (" ", false, false));

            if (place == juce::File() || device.isEmpty() || identityOf (place) != identity)
                continue;

            if (! DurableFiles::rename (place, takenBackIn (workFolder, place)))
                allTaken = false;
        }

        return allTaken;
    }

    // A previous copy goes back only to a free place: whatever is there now
    // was not brought by the job and is not ours to move.
    void putBackups (const juce::File& workFolder)
    {
        for (const auto& backup : previousCopiesIn (workFolder))
        {
            const auto place = placeOf (bundleNameOf (backup));

            if (place == juce::File() || isOccupied (place))
                continue;

            place.getParentDirectory().createDirectory();
            DurableFiles::rename (backup, place);
        }
    }

    void recoverFolder (const juce::File& folder)
    {
        const WorkFolderLock lock (folder, false);

        if (! lock.isHeld())
            return;

        if (folder.getFileName().startsWith (finishedPrefix) || recoverInterruptedInstall (folder))
        {
            removeAsideFolders (folder);
            WorkFolderLock::remove (folder);
        }
    }
}

juce::File backupIn (const juce::File& workFolder, const juce::File& target)
{
    return asideFolderFor (workFolder, target).getChildFile (backupPrefix + target.getFileName());
}

juce::File takenBackIn (const juce::File& workFolder, const juce::File& target)
{
    return asideFolderFor (workFolder, target).getChildFile ("new-" + target.getFileName());
}

juce::File asideFolderFor (const juce::File& workFolder, const juce::File& target)
{
    for (const auto& folder : asideFoldersOf (workFolder))
        if (folder.getParentDirectory() == target.getParentDirectory())
            return folder;

    return workFolder;
}

juce::File makeAsideFolder (const juce::File& workFolder, const juce::File& bundleFolder)
{
    const auto folder = bundleFolder.getChildFile ("." + workFolder.getFileName() + "-" + juce::Uuid().toString().substring (0, 8));
    auto record = juce::StringArray::fromLines (workFolder.getChildFile (asideRecordName).loadFileAsString());
    record.removeEmptyStrings();
    record.add (folder.getFullPathName());

    if (! DurableFiles::write (workFolder.getChildFile (asideRecordName), record.joinIntoString ("\n"))
        || ! folder.createDirectory())
        return {};

    DurableFiles::syncFolder (bundleFolder);
    return folder;
}

void removeAsideFolders (const juce::File& workFolder)
{
    for (const auto& folder : asideFoldersOf (workFolder))
        folder.deleteRecursively();
}

bool recordPlacing (const juce::File& workFolder, const std::vector<std::pair<juce::File, juce::File>>& bundlesAndTargets)
{
    juce::StringArray lines;

    for (const auto& [bundle, target] : bundlesAndTargets)
    {
        const auto identity = identityOf (bundle);

        if (identity.isEmpty())
            return false;

        lines.add (identity + " " + target.getFileName());
    }

    return DurableFiles::write (workFolder.getChildFile (placingRecordName), lines.joinIntoString ("\n"));
}

void discardPlacingRecord (const juce::File& workFolder)
{
    workFolder.getChildFile (placingRecordName).deleteFile();
    DurableFiles::syncFolder (workFolder);
}

juce::File finishedFolderFor (const juce::File& workFolder)
{
    return workFolder.getSiblingFile (finishedPrefix + workFolder.getFileName() + "-" + juce::Uuid().toString());
}

bool recoverInterruptedInstall (const juce::File& workFolder)
{
    const auto movesBundles = workFolder.getChildFile (placingRecordName).exists() || holdsPreviousCopies (workFolder);
    const auto allTaken = takeAwayPlaced (workFolder);
    putBackups (workFolder);
    if (movesBundles) Platform::refreshAudioUnitRegistry();
    return allTaken && ! holdsPreviousCopies (workFolder);
}

juce::Array<juce::File> previousCopiesIn (const juce::File& workFolder)
{
    if (! workFolder.isDirectory())
        return {};

    auto copies = backupsIn (workFolder);

    for (const auto& folder : asideFoldersOf (workFolder))
        copies.addArray (backupsIn (folder));

    return copies;
}

juce::String bundleNameOf (const juce::File& previousCopy)
{
    return previousCopy.getFileName().fromFirstOccurrenceOf (backupPrefix, false, false);
}

bool holdsPreviousCopies (const juce::File& workFolder)
{
    return ! previousCopiesIn (workFolder).isEmpty();
}

void recoverInterruptedInstalls()
{
    for (const auto* pattern : { "install-*", "finished-*" })
        for (const auto& entry : juce::RangedDirectoryIterator (Platform::temporaryFolder(), false, pattern,
                                                                juce::File::findDirectories,
                                                                juce::File::FollowSymlinks::no))
            recoverFolder (entry.getFile());
}
