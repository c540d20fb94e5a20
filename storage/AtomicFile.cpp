#include "storage/AtomicFile.h"
#include "common/FileHandle.h"
#include "common/WriteAll.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool syncFolder (const juce::File& folder)
    {
        const FileHandle handle (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return handle.isOpen() && ::fsync (handle.get()) == 0;
    }

    bool writeSynced (const juce::File& file, const juce::String& contents)
    {
        const FileHandle handle (::open (file.getFullPathName().toRawUTF8(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));

        if (! handle.isOpen())
            return false;

        // A temporary file left by an earlier run may have had looser permissions.
        ::fchmod (handle.get(), 0600);

        return writeAll (handle.get(), contents.toRawUTF8(), contents.getNumBytesAsUTF8())
            && ::fsync (handle.get()) == 0;
    }
}

bool replaceFileAtomically (const juce::File& file, const juce::String& contents)
{
    file.getParentDirectory().createDirectory();
    const auto temporary = file.getSiblingFile (file.getFileName() + ".tmp");

    if (writeSynced (temporary, contents)
        && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
    {
        syncFolder (file.getParentDirectory());
        return true;
    }

    temporary.deleteFile();
    return false;
}
