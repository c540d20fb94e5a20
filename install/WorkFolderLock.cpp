#include "install/WorkFolderLock.h"
#include "common/AccessProblem.h"
#include "install/TreeRemoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const WorkFolderLock::fileName = "lock";

namespace
{
    bool sameFile (int descriptor, const juce::File& file)
    {
        struct stat opened {}, named {};
        return ::fstat (descriptor, &opened) == 0
            && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }

    int openLockFile (const juce::File& file)
    {
        for (;;)
        {
            const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

            if (descriptor >= 0 || errno != EINTR)
                return descriptor;
        }
    }
}

// The previous owner may delete or rename the folder between our open and
// our flock; the lock then belongs to a file no longer at that path, so it
// is taken again on the file that is there now.
WorkFolderLock::WorkFolderLock (const juce::File& folder, bool createFolder)
{
    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile (fileName);
    lockFile = file;

    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (createFolder)
            folder.createDirectory();

        const auto candidate = openLockFile (file);

        if (candidate < 0)
        {
            openError = errno;
            return;
        }

        if (::flock (candidate, LOCK_EX | LOCK_NB) != 0)
        {
            heldElsewhere = errno == EWOULDBLOCK;
            openError = heldElsewhere ? 0 : errno;
            ::close (candidate);
            return;
        }

        if (sameFile (candidate, file))
        {
            descriptor = candidate;
            return;
        }

        ::close (candidate);
    }
}

WorkFolderLock::~WorkFolderLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

// A folder missing when nobody asked to make it is nothing in the way.
std::optional<juce::String> WorkFolderLock::problem() const
{
    if (openError == 0)
        return std::nullopt;

    if (openError == ENOENT)
        return accessProblem (lockFile);

    return accessProblem (lockFile, openError);
}

void WorkFolderLock::empty (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        if (entry.getFile().getFileName() != fileName)
            removeTree (entry.getFile());
}

void WorkFolderLock::remove (const juce::File& folder)
{
    empty (folder);
    removeTree (folder);
}
