#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

// The Linux stand-ins. Every path derives from HOME (and the XDG folders), so
// that a test can sandbox the whole application by setting them.
namespace Platform
{
namespace
{
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

        if (juce::File::isAbsolutePath (value))
            return juce::File (value);

        return homeFolder().getChildFile (fallbackBelowHome);
    }

    juce::File trashFolder()
    {
        return xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile ("Trash");
    }

    // Trash entries record the original path as a URL path: every byte
    // outside the unreserved set is percent-encoded.
    juce::String encodeTrashPath (const juce::String& path)
    {
        juce::String encoded;

        for (auto* p = path.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = static_cast<unsigned char> (*p);

            if (juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (c)) && c < 0x80)
                encoded << static_cast<char> (c);
            else if (juce::String ("/-_.~").containsChar (static_cast<juce::juce_wchar> (c)))
                encoded << static_cast<char> (c);
            else
                encoded << "%" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2).toUpperCase();
        }

        return encoded;
    }

    // Reserves a name in the Trash by creating its info file exclusively, as
    // the freedesktop.org Trash standard asks, so that two removals can
    // never pick the same name.
    juce::String reserveTrashName (const juce::File& info, const juce::File& item)
    {
        const auto body = "[Trash Info]\nPath=" + encodeTrashPath (item.getFullPathName())
                        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
        const auto base = item.getFileName();

        for (int attempt = 1; attempt < 10000; ++attempt)
        {
            const auto name = attempt == 1 ? base : base + " " + juce::String (attempt);
            const auto infoFile = info.getChildFile (name + ".trashinfo");
            const auto fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

            if (fd < 0)
            {
                if (errno == EEXIST)
                    continue;

                return {};
            }

            const auto* bytes = body.toRawUTF8();
            const auto size = static_cast<ssize_t> (std::strlen (bytes));
            const auto written = ::write (fd, bytes, static_cast<size_t> (size));
            ::close (fd);

            if (written == size)
                return name;

            infoFile.deleteFile();
            return {};
        }

        return {};
    }
}

namespace
{
    // Falls back on a rename after a look where the file system cannot
    // refuse to replace by itself.
    bool renameWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        const auto* source = from.getFullPathName().toRawUTF8();
        const auto* destination = to.getFullPathName().toRawUTF8();

        if (::renameat2 (AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE) == 0)
            return true;

        return errno == EINVAL && ! (to.exists() || to.isSymbolicLink()) && ::rename (source, destination) == 0;
    }
}

bool moveToTrash (const juce::File& item)
{
    if (! item.exists() && ! item.isSymbolicLink())
        return false;

    const auto trash = trashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    if (! files.createDirectory() || ! info.createDirectory())
        return false;

    const auto name = reserveTrashName (info, item);

    if (name.isEmpty())
        return false;

    const auto destination = files.getChildFile (name);

    // A plain rename: the Trash must receive the very same item, never a
    // copy; and never over something already there.
    if (renameWithoutReplacing (item, destination))
        return true;

    info.getChildFile (name + ".trashinfo").deleteFile();
    return false;
}

// Items are renamed into the Trash, which cannot cross file systems. The
// Trash may not exist yet: the nearest folder above it that does decides.
bool trashCanReach (const juce::File& item)
{
    auto trash = trashFolder();

    while (! trash.isDirectory() && trash != trash.getParentDirectory())
        trash = trash.getParentDirectory();

    struct stat itemInfo {}, trashInfo {};
    return ::lstat (item.getFullPathName().toRawUTF8(), &itemInfo) != 0
        || ::stat (trash.getFullPathName().toRawUTF8(), &trashInfo) != 0
        || itemInfo.st_dev == trashInfo.st_dev;
}

juce::StringArray unpackCommand (const juce::File& archive, const juce::File& destination)
{
    return { "/usr/bin/unzip", "-q", "-o", archive.getFullPathName(), "-d", destination.getFullPathName() };
}

// "wchar" counts every byte the process handed to a write call, at once,
// where "write_bytes" waits until the data reaches the disk.
juce::int64 bytesWrittenBy (int processId)
{
    // Files under /proc report a length of 0, so they are read to their end.
    std::ifstream io ("/proc/" + std::to_string (processId) + "/io");
    std::string word;
    long long count = -1;

    while (io >> word)
        if (word == "wchar:" && io >> count)
            return count;

    return -1;
}

namespace detail
{
    // Here the proxy settings are the environment's variables, which libcurl
    // reads for itself.
    juce::String systemProxyFor (const juce::String&, const std::function<bool()>&)
    {
        return {};
    }

    // Linux has no Audio Unit registry, and nothing sleeps or naps an
    // application that is working: the stand-ins have nothing to do.
    void refreshSystemAudioUnitRegistry() {}

    std::shared_ptr<void> holdSystemAwake (const juce::String&)
    {
        return {};
    }
}

bool flushToDrive (int descriptor)
{
    return ::fsync (descriptor) == 0;
}

namespace
{
    // The opener is waited for on a thread of its own, so that it leaves no
    // zombie process behind and the caller never waits for what it opens.
    bool startAndReap (std::vector<std::string> command)
    {
        std::vector<char*> argv;

        for (auto& word : command)
            argv.push_back (word.data());

        argv.push_back (nullptr);
        pid_t child = 0;

        if (::posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return false;

        std::thread ([child]
        {
            int status = 0;
            while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
        }).detach();

        return true;
    }

    bool runOpener (const juce::String& pathOrAddress)
    {
        if (auto& replaced = detail::testOpener())
            return replaced (pathOrAddress);

        // xdg-open is started directly, never through a shell, so that nothing
        // in an address can turn into a command.
        return startAndReap ({ "xdg-open", pathOrAddress.toStdString() });
    }
}

bool openBundle (const juce::File& bundle)
{
    return runOpener (bundle.getFullPathName());
}

bool openInBrowser (const juce::String& address)
{
    return runOpener (address);
}
}
