#pragma once

#include <juce_core/juce_core.h>

/** The name of the file an install job leaves in its work folder once every
    bundle is in place. */
extern const char* const placedMarkerName;

/** Where an install job moves aside the bundle at target while it places
    the new one: "old-" and the bundle's name, in the job's work folder. */
juce::File backupIn (const juce::File& workFolder, const juce::File& target);

/** Where a bundle that a job had put in place goes when it is taken back:
    "new-" and the bundle's name, in the job's work folder. */
juce::File takenBackIn (const juce::File& workFolder, const juce::File& target);

/** The name of the file in which an install job lists, one per line, the
    bundles it is about to put where there was none before. */
extern const char* const addedListName;

/** Finishes the work of an install job that was killed (the application
    crashed or was forced to quit), from what it left in its work folder. A
    job that had placed every bundle is simply tidied away; one that stopped
    while placing bundles is rolled back: what it added is taken away again
    and what it moved aside goes back, so that the product is left whole as
    it was and offers the install or update again. The work folder goes
    unless it still holds something that could not be put back. */
void recoverInterruptedInstall (const juce::File& workFolder);

/** True when a work folder still holds a bundle that an install job moved
    aside and has not put back. */
bool holdsPreviousCopies (const juce::File& workFolder);

/** Recovers every install job's work folder. Run it at start-up, before any
    install begins. */
void recoverInterruptedInstalls();
