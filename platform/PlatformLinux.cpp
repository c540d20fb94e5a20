#include "platform/Platform.h"
#include "platform/PlatformDetail.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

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
    // the freedesktop.org Trash specification asks, so that two removals can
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

juce::File libraryFolder()
{
    return homeFolder().getChildFile ("Library");
}

juce::File temporaryFolder()
{
    return xdgFolder ("XDG_CACHE_HOME", ".cache").getChildFile ("Quenlor Plugins");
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

    // A plain rename: the Trash must receive the very same item, never a copy.
    if (! destination.exists()
        && ::rename (item.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;

    info.getChildFile (name + ".trashinfo").deleteFile();
    return false;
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

namespace
{
    bool runOpener (const juce::String& pathOrAddress)
    {
        if (auto& replaced = detail::testOpener())
            return replaced (pathOrAddress);

        // xdg-open is started directly, never through a shell, so that nothing
        // in an address can turn into a command.
        juce::ChildProcess opener;
        return opener.start (juce::StringArray { "xdg-open", pathOrAddress }, 0);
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
