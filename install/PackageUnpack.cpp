#include "install/PackageUnpack.h"
#include "common/EscapedText.h"
#include "install/ArchiveCheck.h"
#include "install/ArchiveUnpacker.h"
#include "install/InstallOutcome.h"
#include "install/SizeWatcher.h"
#include "install/StopWatcher.h"
#include "install/Subprocess.h"
#include "install/UnpackedTreeCheck.h"
#include "install/UnpackRoom.h"
#include "platform/Platform.h"
#include "verify/BundleContents.h"
#include "verify/FileDigest.h"

namespace
{
    // Room above an archive's declared total before its unpack is stopped.
    constexpr juce::int64 unpackSlackBytes = 1024 * 1024;

    juce::Result fail (const juce::String& message)
    {
        return juce::Result::fail (message);
    }

    // An unpacker can print a line for every file it meets; a note shows
    // the first few, enough to say what went wrong.
    juce::String firstLinesOf (const juce::String& text)
    {
        constexpr int mostLines = 4;
        constexpr int mostCharacters = 300;

        auto lines = juce::StringArray::fromLines (text);
        auto cut = lines.size() > mostLines;
        lines.removeRange (mostLines, lines.size());

        // The unpacker quotes the archive's names, which may hold escape codes.
        for (auto& line : lines)
            line = escapedText (line);
        auto shown = lines.joinIntoString ("\n");

        if (shown.length() > mostCharacters)
        {
            shown = shown.substring (0, mostCharacters).trimEnd();
            cut = true;
        }

        return cut ? shown + " ..." : shown;
    }
}

PackageUnpack::PackageUnpack (juce::File packageFile, juce::File folder, juce::Thread& jobThread, std::vector<EarlyCopy> copies)
    : package (std::move (packageFile)), destination (std::move (folder)), job (jobThread), earlyCopies (std::move (copies))
{
}

juce::Result PackageUnpack::run()
{
    CheckedArchive checked;
    const auto check = checkArchive (package, checked, [this] { return job.threadShouldExit(); });

    if (job.threadShouldExit())
        return fail (InstallOutcome::cancelled);

    if (check.failed())
        return fail ("Couldn't unpack the download: " + check.getErrorMessage());

    if (const auto room = checkRoomToUnpack (checked.declaredTotal, destination.getParentDirectory()); room.failed())
        return fail ("Couldn't unpack the download: " + room.getErrorMessage());

    if (checked.carriesResourceForks())
    {
        if (const auto unpacked = runSystemUnpacker (checked.declaredTotal + unpackSlackBytes); unpacked.failed())
            return unpacked;

        if (const auto compared = checkUnpackedTree (destination, checked); compared.failed())
            return fail ("Couldn't unpack the download: " + compared.getErrorMessage());

        return keepPlacedByReading();
    }

    ArchiveUnpacker unpacker (package, checked, destination, copiesFor (checked, earlyCopies));

    const auto unpacked = [&]
    {
        const StopWatcher watcher (job, [&unpacker] { unpacker.stop(); });
        return unpacker.unpack();
    }();

    if (job.threadShouldExit())
        return fail (InstallOutcome::cancelled);

    if (unpacked.failed())
        return fail ("Couldn't unpack the download: " + unpacked.getErrorMessage());

    keepPlaced (checked, unpacker.fileDigests());
    return juce::Result::ok();
}

std::vector<PlacedFile> PackageUnpack::placedIn (const juce::String& topFolderName) const
{
    const auto found = placed.find (topFolderName);
    return found != placed.end() ? found->second : std::vector<PlacedFile>();
}

// What this process wrote is known as it was written.
void PackageUnpack::keepPlaced (const CheckedArchive& checked, const std::vector<juce::String>& digests)
{
    for (size_t i = 0; i < checked.entries.size(); ++i)
    {
        const auto& entry = checked.entries[i];

        if (entry.path.size() < 2 || entry.kind == CheckedEntry::Kind::folder)
            continue;

        const auto inside = entry.path.joinIntoString ("/", 1);
        placed[entry.path[0]].push_back (entry.kind == CheckedEntry::Kind::link ? PlacedFile { inside, 0, {}, entry.linkTarget }
                                                                                : PlacedFile { inside, entry.size, digests[i], {} });
    }
}

// The system's unpacker writes what it writes: its files are read back once.
juce::Result PackageUnpack::keepPlacedByReading()
{
    const auto shouldStop = [this] { return job.threadShouldExit(); };

    for (const auto& top : destination.findChildFiles (juce::File::findDirectories, false))
    {
        if (top.isSymbolicLink())
            continue;

        auto& files = placed[top.getFileName()];

        for (auto& [path, file] : bundleContents (top))
        {
            if (! file.isLink())
            {
                const auto digest = fileDigest (top.getChildFile (path), {}, shouldStop);

                if (! digest.has_value())
                    return fail (job.threadShouldExit() ? InstallOutcome::cancelled
                                                        : "Couldn't unpack the download: couldn't read " + path + ".");

                file.sha256 = *digest;
            }

            files.push_back (file);
        }
    }

    return juce::Result::ok();
}

// The system's own unpacker puts back what only it knows how to.
juce::Result PackageUnpack::runSystemUnpacker (juce::int64 sizeLimit)
{
    Subprocess unpacker;

    if (! unpacker.start (Platform::unpackCommand (package, destination)))
        return fail ("Couldn't start the unpacker.");

    juce::String output;
    auto tooBig = false;

    {
        const StopWatcher watcher (job, [&unpacker] { unpacker.kill(); });
        SizeWatcher sizeWatcher (destination, unpacker.processId(), sizeLimit, [&unpacker] { unpacker.kill(); });
        output = firstLinesOf (unpacker.readAllOutput().trim());
        tooBig = sizeWatcher.passed() || sizeWatcher.passedNow();
    }

    const auto cleanExit = unpacker.waitForCleanExit();

    if (job.threadShouldExit())
        return fail (InstallOutcome::cancelled);

    if (tooBig)
        return fail ("Couldn't unpack the download: it unpacks to more than it says it holds.");

    if (! cleanExit)
        return fail ("Couldn't unpack the download: " + (output.isNotEmpty() ? output : "the unpacker " + unpacker.howItEnded() + "."));

    return juce::Result::ok();
}
