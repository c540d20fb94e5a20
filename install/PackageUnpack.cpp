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

        return juce::Result::ok();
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
