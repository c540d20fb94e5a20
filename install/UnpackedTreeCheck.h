#pragma once

#include "install/ArchiveCheck.h"

/** Compares what the system's unpacker wrote into a folder with what
    checkArchive read of the same archive, before anything of it is placed:
    every file, folder and link must be one the check passed, of the same
    kind, size and link target, owned by the user, and every entry must be
    there (resource forks aside, which the system folds into their owners).
    The unpacker reads the archive for itself, so this is what makes its
    reading the check's. Files and folders are given the check's safe modes
    as they are compared. The failure message is the reason, worded to
    follow "Couldn't unpack the download: ". */
juce::Result checkUnpackedTree (const juce::File& folder, const CheckedArchive& checked);
