// Feeds arbitrary bytes to the archive check as a package, and whatever it
// passes to both ways of unpacking: the installer's own unpacker and the
// system's (unzip here), whose tree is then compared with the check's list
// as an install does. After each, what came out must be safe to place:
// nothing beside the folder unpacked into, no device, pipe, socket or set-id
// file, nothing writable by group or others, no link that leads outside,
// and a tree that the check's list describes exactly.
#include "fuzz/FuzzTarget.h"
#include "install/ArchiveCheck.h"
#include "install/ArchiveUnpacker.h"
#include "install/TreeRemoval.h"
#include "install/UnpackedTreeCheck.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    juce::File workFolder()
    {
        static const juce::File folder = [] {
            const auto made = juce::File::createTempFile ("archive-fuzz");
            made.createDirectory();
            return made;
        }();

        return folder;
    }

    juce::File archive()     { return workFolder().getChildFile ("package.zip"); }
    juce::File beside()      { return workFolder().getChildFile ("out"); }
    juce::File unpacked()    { return beside().getChildFile ("unpacked"); }

    [[noreturn]] void fail (const char* what, const std::string& path)
    {
        std::fprintf (stderr, "archive fuzzer: %s: %s\n", what, path.c_str());
        std::abort();
    }

    bool startsWith (const std::string& text, const std::string& start)
    {
        return text.compare (0, start.size(), start) == 0;
    }

    std::vector<std::string> stepsOf (const std::string& path)
    {
        std::vector<std::string> steps;

        for (size_t start = 0; start <= path.size();)
        {
            const auto end = std::min (path.find ('/', start), path.size());

            if (end > start)
                steps.push_back (path.substr (start, end - start));

            start = end + 1;
        }

        return steps;
    }

    // Follows a link on the disk as the system would, through the other
    // links it meets, into names that do not exist yet as well: a link that
    // leads nowhere now must not lead outside once something is put where
    // it points. `at` holds the folders below the top that the walk is in.
    bool leadsOutside (std::vector<std::string> at, const std::string& target, const std::string& top)
    {
        auto pending = stepsOf (target);
        std::reverse (pending.begin(), pending.end());
        size_t beyond = 0;
        auto followed = 0;

        if (startsWith (target, "/"))
            return true;

        while (! pending.empty())
        {
            const auto step = pending.back();
            pending.pop_back();

            if (step == ".")
                continue;

            if (step == "..")
            {
                if (beyond > 0)
                    --beyond;
                else if (at.empty())
                    return true;
                else
                    at.pop_back();

                continue;
            }

            if (beyond > 0)
            {
                ++beyond;
                continue;
            }

            std::string path = top;

            for (const auto& folder : at)
                path += "/" + folder;

            path += "/" + step;
            struct stat info {};
            char linked[PATH_MAX + 1] {};

            if (::lstat (path.c_str(), &info) != 0 || S_ISREG (info.st_mode))
                ++beyond;
            else if (S_ISDIR (info.st_mode))
                at.push_back (step);
            else if (++followed > 40)
                return false; // a loop, which leads nowhere
            else if (const auto length = ::readlink (path.c_str(), linked, PATH_MAX); length <= 0 || linked[0] == '/')
                return true;
            else
            {
                const auto linkedSteps = stepsOf (std::string (linked, static_cast<size_t> (length)));
                pending.insert (pending.end(), linkedSteps.rbegin(), linkedSteps.rend());
            }
        }

        return false;
    }

    void checkItem (const std::string& path, const std::string& top)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            fail ("vanished", path);

        if (! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode) && ! S_ISLNK (info.st_mode))
            fail ("neither file, folder nor link", path);

        if (! S_ISLNK (info.st_mode) && (info.st_mode & (S_ISUID | S_ISGID | S_IWGRP | S_IWOTH)) != 0)
            fail ("unsafe mode", path);

        if (! S_ISLNK (info.st_mode))
            return;

        char target[PATH_MAX + 1] {};
        const auto length = ::readlink (path.c_str(), target, PATH_MAX);
        auto folders = stepsOf (path.substr (top.size()));
        folders.pop_back();

        if (length <= 0 || leadsOutside (folders, std::string (target, static_cast<size_t> (length)), top))
            fail ("link leads outside", path);
    }

    void checkTree (const std::string& folder, const std::string& top)
    {
        auto* listing = ::opendir (folder.c_str());

        if (listing == nullptr)
            return;

        while (const auto* item = ::readdir (listing))
        {
            const std::string name (item->d_name);

            if (name == "." || name == "..")
                continue;

            const auto path = folder + "/" + name;
            checkItem (path, top);

            struct stat info {};

            if (::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
                checkTree (path, top);
        }

        ::closedir (listing);
    }

    std::vector<std::string> namesIn (const juce::File& folder)
    {
        std::vector<std::string> names;

        if (auto* listing = ::opendir (folder.getFullPathName().toRawUTF8()))
        {
            while (const auto* item = ::readdir (listing))
                if (std::string (item->d_name) != "." && std::string (item->d_name) != "..")
                    names.emplace_back (item->d_name);

            ::closedir (listing);
        }

        std::sort (names.begin(), names.end());
        return names;
    }

    void checkWhatCameOut (const CheckedArchive& checked, bool completed)
    {
        const auto besideUnpacked = namesIn (beside());

        if (namesIn (workFolder()) != std::vector<std::string> { "out", "package.zip" }
            || besideUnpacked.size() > 1 || (besideUnpacked.size() == 1 && besideUnpacked[0] != "unpacked"))
            fail ("something was written beside the folder", beside().getFullPathName().toStdString());

        char top[PATH_MAX] {};

        if (::realpath (unpacked().getFullPathName().toRawUTF8(), top) != nullptr)
            checkTree (top, top);

        if (completed && checkUnpackedTree (unpacked(), checked).failed())
            fail ("the tree differs from the checked list", unpacked().getFullPathName().toStdString());
    }

    bool unzip()
    {
        const auto child = ::fork();

        if (child == 0)
        {
            std::freopen ("/dev/null", "w", stdout);
            std::freopen ("/dev/null", "w", stderr);
            ::execl ("/usr/bin/unzip", "unzip", "-q", "-o", archive().getFullPathName().toRawUTF8(),
                     "-d", unpacked().getFullPathName().toRawUTF8(), static_cast<char*> (nullptr));
            ::_exit (127);
        }

        // The fuzzer's own timer interrupts the wait: an unzip left running
        // would write into the next input's folder.
        int status = 0;
        pid_t waited = -1;

        while (child > 0 && (waited = ::waitpid (child, &status, 0)) < 0 && errno == EINTR) {}

        return child > 0 && waited == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    workFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    archive().replaceWithData (data, size);
    // Whatever an unpacker made, deleting it must always work.
    if (! removeTree (beside()))
        fail ("couldn't be deleted", beside().getFullPathName().toStdString());

    beside().createDirectory();

    CheckedArchive checked;

    if (checkArchive (archive(), checked).failed())
        return 0;

    const auto ours = ArchiveUnpacker (archive(), checked, unpacked()).unpack();
    checkWhatCameOut (checked, ours.wasOk());
    if (! removeTree (unpacked()))
        fail ("couldn't be deleted", unpacked().getFullPathName().toStdString());

    // The system's unpacker may read what the check passed differently: an
    // install refuses what the comparison finds, and places nothing else.
    if (unzip() && checkUnpackedTree (unpacked(), checked).wasOk())
        checkWhatCameOut (checked, true);

    return 0;
}
