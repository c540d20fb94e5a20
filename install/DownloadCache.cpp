#include "install/DownloadCache.h"
#include "platform/Platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::RelativeTime keptFor = juce::RelativeTime::days (7);

    // The name is made from the catalog's fingerprint, so it must be nothing
    // else before it becomes part of a path.
    bool isFingerprint (const juce::String& sha256)
    {
        return sha256.length() == 64 && sha256.containsOnly ("0123456789abcdef");
    }
}

DownloadCache::DownloadCache (juce::File cacheFolder) : folder (std::move (cacheFolder))
{
}

juce::File DownloadCache::defaultFolder()
{
    return Platform::temporaryFolder().getChildFile ("downloads");
}

juce::File DownloadCache::fileFor (const juce::String& sha256) const
{
    return folder.getChildFile (sha256 + ".part");
}

// The folder is opened first and the file through it, so that nothing can
// swap a link in between the checks and the open.
FileHandle DownloadCache::openFolder() const
{
    folder.getParentDirectory().createDirectory();
    ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);

    FileHandle handle (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};

    if (! handle.isOpen() || ::fstat (handle.get(), &info) != 0 || info.st_uid != ::getuid()
        || ::fchmod (handle.get(), 0700) != 0)
        return {};

    return handle;
}

FileHandle DownloadCache::open (const juce::String& sha256, juce::int64 size) const
{
    if (! isFingerprint (sha256))
        return {};

    const auto directory = openFolder();

    if (! directory.isOpen())
        return {};

    FileHandle file (::openat (directory.get(), fileFor (sha256).getFileName().toRawUTF8(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat info {};

    // Held while the handle is open, so that two jobs never write one file.
    if (! file.isOpen() || ::flock (file.get(), LOCK_EX | LOCK_NB) != 0
        || ::fstat (file.get(), &info) != 0 || ! S_ISREG (info.st_mode)
        || ::fchmod (file.get(), 0600) != 0)
        return {};

    if (size > 0 && info.st_size > size && ::ftruncate (file.get(), 0) != 0)
        return {};

    return file;
}

void DownloadCache::remove (const juce::String& sha256) const
{
    if (isFingerprint (sha256))
        fileFor (sha256).deleteFile();
}

void DownloadCache::removeStale (juce::Time now) const
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getModificationTime() < now - keptFor)
            entry.getFile().deleteFile();
}
