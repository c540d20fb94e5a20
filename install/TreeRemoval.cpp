#include "install/TreeRemoval.h"
#include "common/FileHandle.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;

        bool operator== (const Identity& other) const   { return device == other.device && inode == other.inode; }
    };

    bool identityOf (int folder, Identity& identity)
    {
        struct stat info {};

        if (::fstat (folder, &info) != 0)
            return false;

        identity = { info.st_dev, info.st_ino };
        return true;
    }

    /** Opens a folder to delete what it holds: its owner must be able to
        list it and remove entries from it. */
    FileHandle openToEmpty (int parent, const char* name)
    {
        const auto open = [&] { return FileHandle (::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)); };
        auto folder = open();

        if (! folder.isOpen() && errno == EACCES && ::fchmodat (parent, name, 0700, 0) == 0)
            folder = open();

        struct stat info {};

        if (folder.isOpen() && ::fstat (folder.get(), &info) == 0 && (info.st_mode & 0700) != 0700)
            ::fchmod (folder.get(), info.st_mode | 0700);

        return folder;
    }

    enum class Scan { empty, holdsFolder, failed };

    /** Deletes everything in the folder but its folders, and names one of
        those when there is one. */
    Scan deleteAllButFolders (int folder, std::string& subfolder)
    {
        auto* listing = ::fdopendir (::fcntl (folder, F_DUPFD_CLOEXEC, 0));

        if (listing == nullptr)
            return Scan::failed;

        // The copy of the descriptor shares its position with earlier copies.
        ::rewinddir (listing);
        auto result = Scan::empty;

        while (const auto* item = ::readdir (listing))
        {
            const std::string name (item->d_name);
            struct stat info {};

            if (name == "." || name == "..")
                continue;

            if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;

            if (S_ISDIR (info.st_mode))
            {
                subfolder = name;
                result = result == Scan::empty ? Scan::holdsFolder : result;
            }
            else if (::unlinkat (folder, name.c_str(), 0) != 0 && errno != ENOENT)
            {
                result = Scan::failed;
            }
        }

        ::closedir (listing);
        return result;
    }

    /** A folder on the way down: where to come back to, and the name to
        delete it by once it is empty. */
    struct Level
    {
        Identity identity;
        std::string name;
    };

    // Only one folder is held open at a time, whatever the depth: the way
    // back up is "..", checked against the folder that was left.
    bool removeFolder (int parent, const std::string& name)
    {
        std::vector<Level> above;
        auto current = openToEmpty (parent, name.c_str());
        auto currentName = name;

        for (;;)
        {
            if (! current.isOpen())
                return false;

            std::string subfolder;
            const auto scan = deleteAllButFolders (current.get(), subfolder);

            if (scan == Scan::failed)
                return false;

            if (scan == Scan::holdsFolder)
            {
                Level level { {}, currentName };

                if (! identityOf (current.get(), level.identity))
                    return false;

                above.push_back (level);
                current = openToEmpty (current.get(), subfolder.c_str());
                currentName = subfolder;
                continue;
            }

            if (above.empty())
                return ::unlinkat (parent, currentName.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;

            FileHandle up (::openat (current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            Identity arrived;

            if (! up.isOpen() || ! identityOf (up.get(), arrived) || ! (arrived == above.back().identity)
                || (::unlinkat (up.get(), currentName.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
                return false;

            current = std::move (up);
            currentName = above.back().name;
            above.pop_back();
        }
    }
}

bool removeTree (const juce::File& target)
{
    const FileHandle parent (::open (target.getParentDirectory().getFullPathName().toRawUTF8(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string name (target.getFileName().toRawUTF8());
    struct stat info {};

    if (! parent.isOpen() || ::fstatat (parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    if (! S_ISDIR (info.st_mode))
        return ::unlinkat (parent.get(), name.c_str(), 0) == 0 || errno == ENOENT;

    return removeFolder (parent.get(), name);
}
