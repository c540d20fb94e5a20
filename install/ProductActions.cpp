#include "install/ProductActions.h"
#include "common/AccessProblem.h"
#include "install/InstallJob.h"
#include "install/Locations.h"
#include "install/PlainName.h"
#include "platform/Platform.h"
#include "storage/SupportLog.h"
#include "common/EscapedText.h"

namespace
{
Note moveBundlesToTrash (const Product& product)
{
    auto items = Locations::former (product);
    items.addArray ({ Locations::au (product), Locations::vst3 (product), Locations::app (product) });

    juce::StringArray notMoved, outOfReach, failures;

    for (const auto& item : items)
    {
        if (! item.exists() || Platform::moveToTrash (item))
            continue;

        // A bundle in a folder that another user's run made can't move
        // however often it is tried: the fix is named instead.
        if (const auto problem = moveProblem (item))
            failures.addIfNotAlreadyThere ("Couldn't remove " + item.getFileName() + ": " + *problem);
        else
            (Platform::trashCanReach (item) ? notMoved : outOfReach).add (item.getFileName());
    }

    if (! notMoved.isEmpty())
        failures.add ("Couldn't remove " + notMoved.joinIntoString (", ") + ". Is it open?");

    if (! outOfReach.isEmpty())
        failures.add ("Couldn't remove " + outOfReach.joinIntoString (", ")
                      + ": it is on another disk than your Trash, so please remove it yourself.");

    if (! failures.isEmpty())
        return { false, failures.joinIntoString (" ") };

    return { true, "Uninstalled (moved to the Trash)." };
}

// An install of the product, in this program or in another, holds its work
// folder's lock: while the uninstall holds it instead, none can start. A
// folder made only for the lock goes with it.
Note moveBundlesToTrashUnlessInstalling (const Product& product)
{
    if (! hasPlainNames (product))
        return { false, unsafeNamesMessage (product) };

    const auto folder = InstallJob::workFolderFor (product.id);
    const auto made = ! folder.exists();
    const WorkFolderLock lock (folder, true);

    if (const auto problem = lock.problem())
        return { false, "Nothing was uninstalled: " + *problem };

    if (! lock.isHeld())
        return { false, ProductActions::uninstallWhileBusy };

    const auto note = moveBundlesToTrash (product);

    if (made)
        WorkFolderLock::remove (folder);

    return note;
}
}

namespace ProductActions
{
const char* const uninstallNotListed = "Nothing was uninstalled: the product is no longer in the list.";
const char* const uninstallWhileBusy = "Nothing was uninstalled: the product was being installed.";

Note uninstall (const Product& product)
{
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    const auto note = moveBundlesToTrashUnlessInstalling (product);
    Platform::refreshAudioUnitRegistry();

    SupportLog::Entry entry;
    entry.action = "uninstall";
    entry.productId = product.id;
    entry.fromVersion = product.installedVersion;
    entry.seconds = (juce::Time::getMillisecondCounterHiRes() - startedAt) / 1000.0;
    entry.ok = note.ok;
    entry.message = note.text;
    SupportLog::record (entry);

    return note;
}

std::optional<Note> openApp (const Product& product)
{
    if (! hasPlainNames (product))
        return Note { false, unsafeNamesMessage (product) };

    auto app = Locations::app (product);

    if (! app.isDirectory())
        for (const auto& former : Locations::former (product))
            if (former.hasFileExtension ("app"))
            {
                app = former;
                break;
            }

    if (app.isDirectory() && Platform::openBundle (app))
        return std::nullopt;

    return Note { false, "Couldn't open the " + escapedText (product.name) + " app. Try Update, or open it from your Applications folder." };
}
}
