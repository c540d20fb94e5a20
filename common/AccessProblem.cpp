#include "common/AccessProblem.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::optional<struct stat> statOf (const juce::File& file)
    {
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;

        return info;
    }

    juce::File existingPart (juce::File path)
    {
        while (! statOf (path).has_value() && path.getParentDirectory() != path)
            path = path.getParentDirectory();

        return path;
    }

    juce::String userName (uid_t user)
    {
        if (const auto* entry = ::getpwuid (user))
            return juce::String::fromUTF8 (entry->pw_name);

        return "user " + juce::String ((juce::int64) user);
    }

    // The fix is one chown of the topmost folder that another user's run
    // made, so that everything below it comes back at once. It stops below
    // the root and the home folder, which a chown -R must never be aimed at.
    juce::File topOwnedBy (juce::File path, uid_t owner)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        for (auto parent = path.getParentDirectory(); parent != path && parent != home && parent.getParentDirectory() != parent;
             parent = path.getParentDirectory())
        {
            const auto info = statOf (parent);

            if (! info.has_value() || info->st_uid != owner)
                break;

            path = parent;
        }

        return path;
    }

    juce::String quoted (const juce::File& path)
    {
        return "\"" + path.getFullPathName() + "\"";
    }

    juce::String ownedByAnother (const juce::File& path, uid_t owner)
    {
        const auto top = topOwnedBy (path, owner);
        return quoted (top) + " is owned by another user (" + userName (owner) + "): run `sudo chown -R $USER "
               + quoted (top) + "`, or remove it as that user, and try again.";
    }

    juce::String notPermitted (const juce::File& path, bool isFolder)
    {
        return quoted (path) + " can't be " + (isFolder ? "written to" : "written") + ": its permissions forbid it. Run `chmod u+rw"
               + (isFolder ? "x " : " ") + quoted (path) + "` and try again.";
    }

    std::optional<juce::String> problemAt (const juce::File& path)
    {
        const auto info = statOf (path);

        if (! info.has_value())
            return std::nullopt;

        const auto isFolder = S_ISDIR (info->st_mode);

        if (::access (path.getFullPathName().toRawUTF8(), isFolder ? (W_OK | X_OK) : W_OK) == 0)
            return std::nullopt;

        if (info->st_uid != ::geteuid())
            return ownedByAnother (path, info->st_uid);

        return notPermitted (path, isFolder);
    }
}

// A file is written through itself, and made, renamed or removed through
// the folder that holds it; a missing path, through the nearest folder that
// would have to hold what is made.
std::optional<juce::String> accessProblem (const juce::File& path)
{
    const auto existing = existingPart (path);

    if (existing == path && ! path.isDirectory())
    {
        if (auto problem = problemAt (path))
            return problem;

        return problemAt (path.getParentDirectory());
    }

    return problemAt (existing);
}

std::optional<juce::String> moveProblem (const juce::File& entry)
{
    if (auto problem = accessProblem (entry.getParentDirectory()))
        return problem;

    if (entry.isDirectory() && ! entry.isSymbolicLink())
        return problemAt (entry);

    return std::nullopt;
}

juce::String accessProblem (const juce::File& path, int error)
{
    if (error == EACCES || error == EPERM || error == ENOENT)
        if (auto problem = accessProblem (path))
            return *problem;

    return "Couldn't open " + quoted (path) + ": " + juce::String::fromUTF8 (std::strerror (error)) + ".";
}
