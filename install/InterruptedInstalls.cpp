#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "install/PlainName.h"
#include "platform/Platform.h"

const char* const placedMarkerName = "placed";

namespace
{
    const char* const backupPrefix = "old-";

    /** Where a bundle moved aside as "old-NAME.EXT" belongs. */
    juce::File placeOf (const juce::File& backup)
    {
        const auto fileName = backup.getFileName().fromFirstOccurrenceOf (backupPrefix, false, false);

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

    // The bundle in a backup's place was put there by the killed job; it
    // goes into the work folder (and away with it) before the backup returns.
    // Each step is one rename, so a kill during this leaves a state that the
    // next start recovers in the same way.
    void rollBack (const juce::File& workFolder)
    {
        for (const auto& backup : workFolder.findChildFiles (juce::File::findFilesAndDirectories, false,
                                                             juce::String (backupPrefix) + "*",
                                                             juce::File::FollowSymlinks::no))
        {
            const auto place = placeOf (backup);

            if (place == juce::File())
                continue;

            if (place.exists() || place.isSymbolicLink())
                if (! place.moveFileTo (workFolder.getChildFile ("new-" + place.getFileName())))
                    continue;

            place.getParentDirectory().createDirectory();
            backup.moveFileTo (place);
        }
    }

    bool holdsBackups (const juce::File& workFolder)
    {
        return ! workFolder.findChildFiles (juce::File::findFilesAndDirectories, false,
                                            juce::String (backupPrefix) + "*",
                                            juce::File::FollowSymlinks::no).isEmpty();
    }
}

void recoverInterruptedInstalls()
{
    for (const auto& entry : juce::RangedDirectoryIterator (Platform::temporaryFolder(), false, "install-*",
                                                            juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto workFolder = entry.getFile();

        if (workFolder.getChildFile (placedMarkerName).exists())
        {
            workFolder.deleteRecursively();
            continue;
        }

        rollBack (workFolder);

        // A previous copy that couldn't go back stays where the next install
        // of its product looks for it.
        if (! holdsBackups (workFolder))
            workFolder.deleteRecursively();
    }
}
