#include "platform/BundleCopy.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

// The Linux stand-in: the folders, files, permission bits and links that a
// ZIP archive can carry, which is all an unpacked bundle holds here.
namespace Platform
{
namespace
{
    bool copyEntry (const std::string& from, const std::string& to);

    // In the kernel, without a trip through this process.
    bool copyFileData (int source, int target)
    {
        for (;;)
        {
            const auto count = ::sendfile (target, source, nullptr, 1 << 30);

            if (count < 0 && errno == EINTR)
                continue;

            if (count <= 0)
                return count == 0;
        }
    }

    bool copyFile (const std::string& from, const std::string& to, mode_t mode)
    {
        const auto source = ::open (from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);

        if (source < 0)
            return false;

        const auto target = ::open (to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
        const auto copied = target >= 0 && copyFileData (source, target);
        const auto closed = target >= 0 && ::close (target) == 0;
        ::close (source);
        return copied && closed;
    }

    bool copyLink (const std::string& from, const std::string& to)
    {
        std::vector<char> destination (PATH_MAX + 1);
        const auto length = ::readlink (from.c_str(), destination.data(), destination.size() - 1);

        if (length < 0 || static_cast<size_t> (length) >= destination.size() - 1)
            return false;

        destination[static_cast<size_t> (length)] = 0;
        return ::symlink (destination.data(), to.c_str()) == 0;
    }

    bool copyFolder (const std::string& from, const std::string& to, mode_t mode)
    {
        if (::mkdir (to.c_str(), 0700) != 0)
            return false;

        const std::unique_ptr<DIR, int (*) (DIR*)> folder (::opendir (from.c_str()), ::closedir);

        if (folder == nullptr)
            return false;

        while (const auto* entry = ::readdir (folder.get()))
        {
            const std::string name (entry->d_name);

            if (name != "." && name != ".." && ! copyEntry (from + "/" + name, to + "/" + name))
                return false;
        }

        // Last, so that a folder without write permission can still be filled.
        return ::chmod (to.c_str(), mode & 07777) == 0;
    }

    bool copyEntry (const std::string& from, const std::string& to)
    {
        struct stat info {};

        if (::lstat (from.c_str(), &info) != 0)
            return false;

        if (S_ISDIR (info.st_mode))  return copyFolder (from, to, info.st_mode);
        if (S_ISLNK (info.st_mode))  return copyLink (from, to);
        if (S_ISREG (info.st_mode))  return copyFile (from, to, info.st_mode);

        return false;
    }
}

bool copyBundle (const juce::File& from, const juce::File& to)
{
    return copyEntry (from.getFullPathName().toStdString(), to.getFullPathName().toStdString());
}
}
