#pragma once

#include <juce_core/juce_core.h>

/** The name of the file an install job leaves in its work folder once every
    bundle is in place. */
extern const char* const placedMarkerName;

/** Finishes the work of install jobs that were killed (the application
    crashed or was forced to quit), from what they left in their work
    folders. A job that had placed every bundle is simply tidied away; one
    that stopped while replacing bundles is rolled back, so that the product
    is left whole at its previous version and offers the update again. Then
    the work folders go. Run it at start-up, before any install begins. */
void recoverInterruptedInstalls();
