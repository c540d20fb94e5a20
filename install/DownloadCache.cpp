#include "install/DownloadCache.h"
#include "common/WriteAll.h"
#include "platform/Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::RelativeTime keptFor = juce::RelativeTime::days (7);
    const juce::String suffix { ".part" };

    // The name is made from the catalog's fingerprint, so it must be nothing
    // else before it becomes part of a path.
    bool isFingerprint (const juce::String& sha256)
    {
        return sha256.length() == 64 && sha256.containsOnly ("0123456789abcdef");
    }

    // Nothing but the cache's own files is ever removed from the folder,
    // whatever else someone has put there.
    bool isCacheFileName (const juce::String& name)
    {
        return name.endsWith (suffix) && isFingerprint (name.dropLastCharacters (suffix.length()));
    }

    FileHandle openAndLock (int directory, const char* name, int extraFlags)
    {
        FileHandle file (::openat (directory, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extraFlags, 0600));

        // Held while the handle is open, so that two jobs never write one file.
        if (! file.isOpen() || ::flock (file.get(), LOCK_EX | LOCK_NB) != 0)
            return {};

        return file;
    }

    bool isStale (int directory, const char* name, juce::Time now)
    {
        struct stat info {};
        return ::fstatat (directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && ! S_ISDIR (info.st_mode)
            && juce::Time (static_cast<juce::int64> (info.st_mtime) * 1000) < now - keptFor;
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
    return folder.getChildFile (sha256 + suffix);
}

// The folder is opened first and the files through it, so that nothing can
// swap a link in between the checks and the open.
FileHandle DownloadCache::openFolder (bool create) const
{
    if (create)
    {
        folder.getParentDirectory().createDirectory();
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
    }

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

    const auto directory = openFolder (true);

    if (! directory.isOpen())
        return {};

    const auto name = fileFor (sha256).getFileName();
    auto file = openAndLock (directory.get(), name.toRawUTF8(), 0);
    struct stat info {};

    if (! file.isOpen() || ::fstat (file.get(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    // A second name elsewhere would let the download write into a file of
    // someone else's: that name is left alone, and this one starts anew.
    if (info.st_nlink > 1)
    {
        if (::unlinkat (directory.get(), name.toRawUTF8(), 0) != 0)
            return {};

        file = openAndLock (directory.get(), name.toRawUTF8(), O_EXCL);

        if (! file.isOpen() || ::fstat (file.get(), &info) != 0)
            return {};
    }

    if (::fchmod (file.get(), 0600) != 0)
        return {};

    if (size > 0 && info.st_size > size && ::ftruncate (file.get(), 0) != 0)
        return {};

    return file;
}

void DownloadCache::keepAgain (const juce::String& sha256, const juce::File& package) const
{
    if (! isFingerprint (sha256))
        return;

    if (const auto directory = openFolder (true); directory.isOpen())
        ::renameat (AT_FDCWD, package.getFullPathName().toRawUTF8(), directory.get(),
                    fileFor (sha256).getFileName().toRawUTF8());
}

void DownloadCache::keepCopy (const juce::String& sha256, const juce::File& package) const
{
    const auto file = open (sha256, package.getSize());
    juce::FileInputStream in (package);

    if (! file.isOpen() || ! in.openedOk() || ::ftruncate (file.get(), 0) != 0)
        return;

    // A copy cut short is no worse than a download cut short: the next
    // download goes on from it, checked against the fingerprint.
    std::vector<char> buffer (1 << 20);

    for (auto read = in.read (buffer.data(), (int) buffer.size()); read > 0; read = in.read (buffer.data(), (int) buffer.size()))
        if (! writeAll (file.get(), buffer.data(), (size_t) read))
            return;
}

void DownloadCache::remove (const juce::String& sha256) const
{
    if (isFingerprint (sha256))
        fileFor (sha256).deleteFile();
}

void DownloadCache::removeStale (juce::Time now) const
{
    const auto directory = openFolder (false);

    if (! directory.isOpen())
        return;

    auto* entries = ::fdopendir (::dup (directory.get()));

    if (entries == nullptr)
        return;

    while (const auto* entry = ::readdir (entries))
        if (isCacheFileName (entry->d_name) && isStale (directory.get(), entry->d_name, now))
            ::unlinkat (directory.get(), entry->d_name, 0);

    ::closedir (entries);
}
