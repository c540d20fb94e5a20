#include "install/InstallWorkFolder.h"
#include "install/DurableFiles.h"
#include "install/InterruptedInstalls.h"
#include "install/PlainName.h"
#include "platform/Platform.h"
#include "common/EscapedText.h"

namespace
{
    // Left in a work folder that couldn't be recovered once the user has been
    // told so: the next try clears it.
    const char* const toldMarkerName = "told";
}

InstallWorkFolder::InstallWorkFolder (const juce::String& productId)
    : path (forProduct (productId))
{
}

// An id that is no plain name would lead outside the temporary folder: it
// names no folder, and so nothing is made or locked for it.
juce::File InstallWorkFolder::forProduct (const juce::String& productId)
{
    if (! isPlainName (productId))
        return {};

    return Platform::temporaryFolder().getChildFile ("install-" + productId);
}

// Neither another job nor another copy of the application touches the folder
// while the lock is held. What a killed run left in it is rolled back first.
juce::Result InstallWorkFolder::take (const juce::String& productName)
{
    lock = std::make_unique<WorkFolderLock> (path, true);

    if (! lock->isHeld())
    {
        const auto busy = lock->isHeldElsewhere();
        const auto problem = lock->problem().value_or ("its work folder \"" + path.getFullPathName() + "\" couldn't be made.");
        lock.reset();

        if (busy)
            return juce::Result::fail (escapedText (productName) + " is already being installed. Try again when it has finished.");

        return juce::Result::fail ("Couldn't install " + escapedText (productName) + ": " + problem);
    }

    if (! recoverInterruptedInstall (path))
        if (const auto cleared = clearLeftovers (productName); cleared.failed())
            return cleared;

    removeAsideFolders (path);
    WorkFolderLock::empty (path);
    return juce::Result::ok();
}

// The first time, the user is told what is left where; when they try again,
// the previous copies that could not go back go to the Trash, where nothing
// is lost, and the install goes on.
juce::Result InstallWorkFolder::clearLeftovers (const juce::String& productName)
{
    const auto told = path.getChildFile (toldMarkerName);
    juce::StringArray names, folders;

    for (const auto& copy : previousCopiesIn (path))
    {
        if (told.exists() && Platform::moveToTrash (copy))
            continue;

        names.add (bundleNameOf (copy));
        folders.addIfNotAlreadyThere (copy.getParentDirectory().getFullPathName());
    }

    if (names.isEmpty())
        return juce::Result::ok();

    DurableFiles::write (told, {});
    return juce::Result::fail ("An earlier install of " + escapedText (productName) + " was cut short and couldn't be undone. Nothing was installed. "
                               "What it left (" + names.joinIntoString (", ") + ") is kept in \"" + folders.joinIntoString ("\", \"")
                               + "\": try again to move that to the Trash and install anew.");
}

// Until the rename, a kill rolls the install back; after it, the previous
// copies still inside can go in any order.
void InstallWorkFolder::markFinished()
{
    const auto finished = finishedFolderFor (path);

    if (DurableFiles::rename (path, finished))
        path = finished;
    else
        discardPlacingRecord (path);
}

void InstallWorkFolder::release (bool succeeded)
{
    if (lock != nullptr && (succeeded || ! holdsPreviousCopies (path)))
    {
        removeAsideFolders (path);
        WorkFolderLock::remove (path);
    }

    lock.reset();
}
