#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "install/PlainName.h"
#include "platform/Platform.h"

const char* const placedMarkerName = "placed";
const char* const addedListName = "added";

namespace
{
    const char* const backupPrefix = "old-";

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

    juce::Array<juce::File> backupsIn (const juce::File& workFolder)
    {
        return workFolder.findChildFiles (juce::File::findFilesAndDirectories, false,
                                          juce::String (backupPrefix) + "*",
                                          juce::File::FollowSymlinks::no);
    }

    bool takeAway (const juce::File& place, const juce::File& workFolder)
    {
        return ! (place.exists() || place.isSymbolicLink())
            || place.moveFileTo (takenBackIn (workFolder, place));
    }

    // The bundles the killed job added where there were none go into the
    // work folder (and away with it).
    bool takeAwayAdded (const juce::File& workFolder)
    {
        auto allTaken = true;

        for (const auto& name : juce::StringArray::fromLines (workFolder.getChildFile (addedListName).loadFileAsString()))
            if (const auto place = placeOf (name); place != juce::File() && ! takeAway (place, workFolder))
                allTaken = false;

        return allTaken;
    }

    // The bundle in a backup's place was put there by the killed job; it
    // goes into the work folder before the backup returns.
    void putBackups (const juce::File& workFolder)
    {
        for (const auto& backup : backupsIn (workFolder))
        {
            const auto place = placeOf (backup.getFileName().fromFirstOccurrenceOf (backupPrefix, false, false));

            if (place == juce::File() || ! takeAway (place, workFolder))
                continue;

            place.getParentDirectory().createDirectory();
            backup.moveFileTo (place);
        }
    }
}

// Each step is one rename, so a kill during this leaves a state that the
// next start recovers in the same way.
void recoverInterruptedInstall (const juce::File& workFolder)
{
    if (! workFolder.getChildFile (placedMarkerName).exists())
    {
        const auto allTaken = takeAwayAdded (workFolder);
        putBackups (workFolder);

        // A bundle that couldn't be taken away, or a previous copy that
        // couldn't go back, keeps the folder for the next attempt.
        if (! allTaken || holdsPreviousCopies (workFolder))
            return;
    }

    workFolder.deleteRecursively();
}

juce::File backupIn (const juce::File& workFolder, const juce::File& target)
{
    return workFolder.getChildFile (backupPrefix + target.getFileName());
}

juce::File takenBackIn (const juce::File& workFolder, const juce::File& target)
{
    return workFolder.getChildFile ("new-" + target.getFileName());
}

bool holdsPreviousCopies (const juce::File& workFolder)
{
    return workFolder.isDirectory() && ! backupsIn (workFolder).isEmpty();
}

void recoverInterruptedInstalls()
{
    for (const auto& entry : juce::RangedDirectoryIterator (Platform::temporaryFolder(), false, "install-*",
                                                            juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
        recoverInterruptedInstall (entry.getFile());
}
