#include "storage/SupportLog.h"
#include "common/EscapedText.h"
#include "common/FileHandle.h"
#include "common/WriteAll.h"
#include "platform/Platform.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A message is cut here, so that one entry can never crowd out the rest.
    constexpr int longestMessage = 2000;

    juce::String utcTimestamp (juce::Time when)
    {
        const auto seconds = static_cast<std::time_t> (when.toMilliseconds() / 1000);
        std::tm parts {};
        ::gmtime_r (&seconds, &parts);

        char text[32] {};
        std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%SZ", &parts);
        return text;
    }

    // A version that stays, as in a repair, is named once.
    juce::String versions (const juce::String& from, const juce::String& to)
    {
        if (from.isEmpty() && to.isEmpty())
            return {};

        if (from == to)
            return escapedText (to);

        return escapedText (from.isEmpty() ? "none" : from) + " -> " + escapedText (to.isEmpty() ? "none" : to);
    }

    juce::String shortened (const juce::String& message)
    {
        return message.length() > longestMessage ? message.substring (0, longestMessage) + " ..." : message;
    }

    bool makePrivateFolder (const juce::File& folder)
    {
        folder.getParentDirectory().createDirectory();
        const auto* path = folder.getFullPathName().toRawUTF8();
        ::mkdir (path, 0700);

        // Made by hand or by an earlier version, the folder may have been open to others.
        struct stat info {};
        return ::lstat (path, &info) == 0 && S_ISDIR (info.st_mode) && ::chmod (path, 0700) == 0;
    }

    FileHandle openPrivate (const juce::File& file, int flags)
    {
        FileHandle handle (::open (file.getFullPathName().toRawUTF8(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));

        // A file made by hand, or by an earlier version, may have had looser permissions.
        if (handle.isOpen())
            ::fchmod (handle.get(), 0600);

        return handle;
    }

    /** Holds a flock on the log's lock file: shared by writers, exclusive for
        the one who replaces the log. Held for as long as it lives. */
    class LogLock final
    {
    public:
        LogLock (const juce::File& file, int operation, juce::uint32 patienceMs)
            : handle (openPrivate (file, O_RDONLY))
        {
            const auto giveUp = juce::Time::getMillisecondCounter() + patienceMs;

            while (handle.isOpen())
            {
                held = ::flock (handle.get(), operation | LOCK_NB) == 0;

                if (held || errno != EWOULDBLOCK || juce::Time::getMillisecondCounter() > giveUp)
                    break;

                juce::Thread::sleep (1);
            }
        }

        bool isHeld() const { return held; }

    private:
        FileHandle handle;
        bool held = false;
    };
}

SupportLog::SupportLog (juce::File logFile, juce::int64 sizeBound, juce::uint32 lockPatience)
    : file (std::move (logFile)), bound (juce::jmax<juce::int64> (0, sizeBound)), lockPatienceMs (lockPatience)
{
}

juce::File SupportLog::folder()
{
    return Platform::libraryFolder().getChildFile ("Logs/Quenlor Plugins");
}

SupportLog SupportLog::forThisUser()
{
    return SupportLog (folder().getChildFile ("support.log"));
}

void SupportLog::record (const Entry& entry)
{
    forThisUser().append (entry);
}

juce::String SupportLog::lineFor (const Entry& entry, juce::Time when)
{
    juce::StringArray fields { utcTimestamp (when), escapedText (entry.action) };

    if (entry.productId.isNotEmpty())
        fields.add (escapedText (entry.productId));

    if (const auto change = versions (entry.fromVersion, entry.toVersion); change.isNotEmpty())
        fields.add (change);

    if (entry.bytes >= 0)
        fields.add (juce::String (entry.bytes) + " bytes");

    if (entry.seconds >= 0.0)
        fields.add (juce::String (entry.seconds, 1) + " s");

    fields.add (entry.ok ? "ok" : "failed");
    fields.add (escapedText (shortened (entry.message)));
    return fields.joinIntoString ("  ");
}

bool SupportLog::append (const Entry& entry) const
{
    if (! makePrivateFolder (file.getParentDirectory()))
        return false;

    juce::int64 sizeAfter = 0;

    if (! write (lineFor (entry, juce::Time::getCurrentTime()) + "\n", sizeAfter))
        return false;

    if (sizeAfter > bound)
        dropOlderHalf();

    return true;
}

juce::File SupportLog::lockFile() const
{
    return file.getSiblingFile (file.getFileName() + ".lock");
}

// The shared lock keeps the file from being replaced between its opening and
// the write, which would send the entry into the replaced file.
bool SupportLog::write (const juce::String& line, juce::int64& sizeAfter) const
{
    const LogLock lock (lockFile(), LOCK_SH, lockPatienceMs);

    if (! lock.isHeld())
        return false;

    const auto log = openPrivate (file, O_WRONLY | O_APPEND);

    if (! log.isOpen())
        return false;

    // One write, so that an entry is never interleaved with another writer's.
    if (! writeAll (log.get(), line.toRawUTF8(), line.getNumBytesAsUTF8()))
        return false;

    struct stat info {};
    sizeAfter = ::fstat (log.get(), &info) == 0 ? static_cast<juce::int64> (info.st_size) : 0;
    return true;
}

// The newest entries, up to half the bound, go into a fresh file that takes
// the log's place in one rename; a reader sees either the old or the new one.
void SupportLog::dropOlderHalf() const
{
    const LogLock lock (lockFile(), LOCK_EX, lockPatienceMs);

    // Another writer may have trimmed the file while this one waited.
    if (! lock.isHeld() || file.getSize() <= bound)
        return;

    juce::MemoryBlock contents;

    if (! file.loadFileAsData (contents) || contents.getSize() <= static_cast<size_t> (bound))
        return;

    const auto* bytes = static_cast<const char*> (contents.getData());
    const auto size = contents.getSize();
    auto start = size - static_cast<size_t> (bound / 2);

    // The kept part begins with a whole entry.
    while (start < size && bytes[start - 1] != '\n')
        ++start;

    const auto replacement = file.getSiblingFile (file.getFileName() + ".new");
    replacement.deleteFile();
    const auto kept = openPrivate (replacement, O_WRONLY | O_TRUNC | O_EXCL);

    if (kept.isOpen() && writeAll (kept.get(), bytes + start, size - start)
        && ::rename (replacement.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
        return;

    replacement.deleteFile();
}

juce::StringArray SupportLog::lastEntries (int count) const
{
    auto text = file.loadFileAsString();

    // A line without its end is still being written.
    text = text.substring (0, text.lastIndexOfChar ('\n') + 1);

    auto lines = juce::StringArray::fromLines (text.trimCharactersAtEnd ("\n"));
    lines.removeEmptyStrings (false);
    lines.removeRange (0, juce::jmax (0, lines.size() - count));
    return lines;
}
