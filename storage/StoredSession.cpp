#include "storage/StoredSession.h"
#include "storage/DataFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

juce::String readSessionToken()
{
    return DataFolder::readTrimmed (sessionFile());
}

bool writeSessionFile (const juce::String& token)
{
    const auto target = sessionFile();
    target.getParentDirectory().createDirectory();

    const auto temporary = target.getSiblingFile (target.getFileName() + ".tmp");
    const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (fd < 0)
        return false;

    // A temporary file left by an earlier run may have had looser permissions.
    ::fchmod (fd, 0600);

    const juce::String contents = token + "\n";
    const auto* bytes = contents.toRawUTF8();
    const auto size = static_cast<ssize_t> (contents.getNumBytesAsUTF8());
    const auto written = ::write (fd, bytes, static_cast<size_t> (size));
    const auto closed = ::close (fd) == 0;

    if (written == size && closed
        && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    temporary.deleteFile();
    return false;
}
