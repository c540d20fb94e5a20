#pragma once

/** The housekeeping both programs do when they start, before they read any
    stored file or look at what is installed, in this order: the tidy-up
    after the rename from the earlier name, the recovery of installs that a
    crash or a kill cut short (skipping those that a live program still
    runs), and the clean-up of the download cache. Silent: a failure is left
    for the next start. */
void runStartUpWork();
