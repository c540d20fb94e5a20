#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Makes one holder the owner of an install job's work folder: an exclusive
    advisory lock (flock) on a file inside it. The kernel drops the lock when
    the holder's process ends, however it ends, so a folder whose lock can be
    taken belongs to nobody alive. A second copy of the application, and a
    second job in this one, find the folder locked and leave it alone.

    The lock moves with the folder when it is renamed, and deleting the
    folder while holding it is how an owner ends its work. */
class WorkFolderLock final
{
public:
    /** Tries once, without waiting, to take the lock of the folder, creating
        its lock file when it is missing, and the folder itself if asked to.
        A folder that names nothing (juce::File()) is never locked. */
    WorkFolderLock (const juce::File& folder, bool createFolder);

    /** Releases the lock (if it was taken). */
    ~WorkFolderLock();

    /** True when this holder owns the folder. */
    bool isHeld() const { return descriptor >= 0; }

    /** True when a live process, this one or another, holds the lock: only
        then is someone else working in the folder. */
    bool isHeldElsewhere() const { return heldElsewhere; }

    /** When the lock could not even be tried (its file or folder can't be
        opened or made, for instance after another user's run made them),
        what is in the way and how to put it right. */
    std::optional<juce::String> problem() const;

    /** The name of the lock file inside a work folder. */
    static const char* const fileName;

    /** Deletes everything in a locked folder but its lock file. */
    static void empty (const juce::File& folder);

    /** Deletes a locked folder, its lock file last, so that nobody else
        finds the folder unlocked while anything of it is left. */
    static void remove (const juce::File& folder);

private:
    int descriptor = -1;
    bool heldElsewhere = false;
    juce::File lockFile;
    int openError = 0;

    JUCE_DECLARE_NON_COPYABLE (WorkFolderLock)
};
