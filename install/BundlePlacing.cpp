#include "install/BundlePlacing.h"
#include "common/AccessProblem.h"
#include "install/DurableFiles.h"
#include "install/InstallOutcome.h"
#include "install/InterruptedInstalls.h"
#include "platform/BundleCopy.h"

#include <sys/stat.h>

namespace
{
    // Links are followed: a bundle folder may be a link to another disk. A
    // folder that can't be looked at fails at its move, as on the same volume.
    bool onAnotherVolume (const juce::File& a, const juce::File& b)
    {
        struct stat infoA {}, infoB {};
        return ::stat (a.getFullPathName().toRawUTF8(), &infoA) == 0
            && ::stat (b.getFullPathName().toRawUTF8(), &infoB) == 0
            && infoA.st_dev != infoB.st_dev;
    }

    // A folder of plug-ins that another user's run made, or whose permissions
    // were changed, is named with the fix; otherwise the likeliest cause is
    // the one the caller says.
    juce::String whyNotMoved (const juce::File& target, const juce::String& otherwise)
    {
        if (const auto problem = moveProblem (target))
            return ": " + *problem;

        return otherwise;
    }
}

BundlePlacing::BundlePlacing (InstallWorkFolder& folder, Mover mover, StopCheck stopCheck)
    : workFolder (folder), move (std::move (mover)), shouldStop (std::move (stopCheck))
{
}

juce::Result BundlePlacing::place (const std::vector<Bundle>& bundles)
{
    auto staged = bundles;

    if (const auto result = stage (staged); result.failed())
        return result;

    if (! record (staged))
        return juce::Result::fail ("Couldn't prepare the install. Nothing was installed.");

    // The last look: from the first move on, the placing is finished or undone.
    if (shouldStop())
        return juce::Result::fail (InstallOutcome::cancelled);

    const auto moved = moveAll (staged);

    if (moved.wasOk())
        markFinished (staged);

    return moved;
}

// Each bundle is made to start its move on its place's volume, its data on
// the disk before the record of the moves: once the install is called
// finished, no power cut can leave a placed file short of its bytes.
juce::Result BundlePlacing::stage (std::vector<Bundle>& bundles)
{
    for (auto& bundle : bundles)
    {
        if (shouldStop())
            return juce::Result::fail (InstallOutcome::cancelled);

        const auto folder = bundle.target.getParentDirectory();
        folder.createDirectory();

        if (onAnotherVolume (folder, workFolder.folder()))
        {
            const auto aside = makeAsideFolder (workFolder.folder(), folder);
            const auto copy = aside.getChildFile (bundle.target.getFileName());

            if (aside == juce::File() || ! Platform::copyBundle (bundle.source, copy))
                return juce::Result::fail ("Couldn't copy " + bundle.target.getFileName() + " to \"" + folder.getFullPathName()
                                           + "\", on another disk. Nothing was installed.");

            bundle.source = copy;
        }

        const auto synced = DurableFiles::syncTree (bundle.source, shouldStop);

        if (synced == DurableFiles::TreeSync::stopped)
            return juce::Result::fail (InstallOutcome::cancelled);

        if (synced == DurableFiles::TreeSync::failed)
            return juce::Result::fail ("Couldn't save " + bundle.target.getFileName() + " to the disk. Nothing was installed.");
    }

    return juce::Result::ok();
}

// On disk before the first move, so that a later start can take back what a
// killed job had already placed, and nothing else.
bool BundlePlacing::record (const std::vector<Bundle>& bundles) const
{
    std::vector<std::pair<juce::File, juce::File>> sourcesAndTargets;

    for (const auto& bundle : bundles)
        sourcesAndTargets.emplace_back (bundle.source, bundle.target);

    return recordPlacing (workFolder.folder(), sourcesAndTargets);
}

juce::Result BundlePlacing::moveAll (const std::vector<Bundle>& bundles)
{
    std::vector<Placed> placed;

    const auto rollBack = [&] (const juce::String& failure)
    {
        return juce::Result::fail (failure + (putBack (placed) ? " Everything was put back the way it was."
                                                               : " Some parts couldn't be put back: please Uninstall, then Install again."));
    };

    for (const auto& bundle : bundles)
    {
        const auto backup = backupIn (workFolder.folder(), bundle.target);
        auto hadOld = false;

        bundle.target.getParentDirectory().createDirectory();

        if (bundle.target.exists())
        {
            if (! move (bundle.target, backup))
                return rollBack ("Couldn't replace the old " + bundle.target.getFileName()
                                 + whyNotMoved (bundle.target, ". Is it open? Close it and try again."));

            hadOld = true;
        }

        if (! move (bundle.source, bundle.target))
        {
            if (hadOld)
                move (backup, bundle.target);

            return rollBack ("Couldn't install " + bundle.target.getFileName() + whyNotMoved (bundle.target, "."));
        }

        placed.push_back ({ bundle.target, backup, hadOld });
    }

    return juce::Result::ok();
}

bool BundlePlacing::putBack (const std::vector<Placed>& placed)
{
    auto allPutBack = true;

    for (auto entry = placed.rbegin(); entry != placed.rend(); ++entry)
    {
        if (entry->target.exists()
            && ! move (entry->target, takenBackIn (workFolder.folder(), entry->target)))
        {
            allPutBack = false;
            continue;
        }

        if (entry->hadOld && ! move (entry->backup, entry->target))
            allPutBack = false;
    }

    return allPutBack;
}

// Before the work folder is marked finished, the placed bundles reach the disk.
void BundlePlacing::markFinished (const std::vector<Bundle>& bundles)
{
    for (const auto& bundle : bundles)
        DurableFiles::syncFolder (bundle.target.getParentDirectory());

    workFolder.markFinished();
}
