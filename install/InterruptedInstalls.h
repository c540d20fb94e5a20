#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Where an install job moves aside the bundle at target while it places
    the new one: "old-" and the bundle's name, in the folder aside for
    target (see asideFolderFor). */
juce::File backupIn (const juce::File& workFolder, const juce::File& target);

/** Where a bundle that a job had put in place goes when it is taken back:
    "new-" and the bundle's name, in the folder aside for target. */
juce::File takenBackIn (const juce::File& workFolder, const juce::File& target);

/** The folder on target's volume into which a job moves what it takes away
    from target's place, since a move is only one rename, and only lasting,
    within one volume: the work folder itself, or the hidden folder beside
    target that makeAsideFolder made for it. */
juce::File asideFolderFor (const juce::File& workFolder, const juce::File& target);

/** Makes and records a hidden folder inside a bundle folder that is on
    another volume than the work folder, for the new bundles to be copied
    into before they are renamed into place, and for what is moved aside
    there. The record reaches the disk before the folder is made, so that
    recovery and clean-up find it. Returns the folder, or nothing on failure. */
juce::File makeAsideFolder (const juce::File& workFolder, const juce::File& bundleFolder);

/** Deletes every folder that makeAsideFolder made for the work folder. */
void removeAsideFolders (const juce::File& workFolder);

/** Records, before the first bundle moves, each bundle that a job is about
    to place and where: the bundle's identity on disk (device and inode,
    which a rename keeps) with the name of its install location. The record
    reaches the disk before this returns. */
bool recordPlacing (const juce::File& workFolder,
                    const std::vector<std::pair<juce::File, juce::File>>& bundlesAndTargets);

/** Removes the record, lastingly, so that nothing placed is taken away again. */
void discardPlacingRecord (const juce::File& workFolder);

/** The name a successful job gives its work folder, in one rename, before
    it deletes it: a folder so named is finished and is only ever deleted. */
juce::File finishedFolderFor (const juce::File& workFolder);

/** Rolls back what a killed install job left in its work folder, which the
    caller must have locked: a bundle that the job had put in place, and only
    such a bundle, is taken away again, and each previous copy goes back
    where it was when that place is free. True when nothing is left to put
    back, so that the folder can go. Each step is one rename, so a kill
    during this leaves a state that the next attempt recovers in the same way. */
bool recoverInterruptedInstall (const juce::File& workFolder);

/** The previous copies a work folder and its aside folders still hold,
    which could not go back. */
juce::Array<juce::File> previousCopiesIn (const juce::File& workFolder);

/** The name of the bundle of which a file in previousCopiesIn is the previous copy. */
juce::String bundleNameOf (const juce::File& previousCopy);

/** True when a work folder or one of its aside folders still holds a
    bundle that an install job moved aside and has not put back. */
bool holdsPreviousCopies (const juce::File& workFolder);

/** Recovers every install job's work folder that no live job owns, deleting
    those of finished jobs and those rolled back whole. Run it at start-up;
    folders of jobs running in another copy of the application are skipped. */
void recoverInterruptedInstalls();
