#include "install/PackageUnpack.h"
#include "install/ArchiveCheck.h"
#include "install/ArchiveUnpacker.h"
#include "install/InstallOutcome.h"
#include "install/SizeWatcher.h"
#include "install/StopWatcher.h"
#include "install/Subprocess.h"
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
        auto shown = lines.joinIntoString ("\n");

        if (shown.length() > mostCharacters)
        {
            shown = shown.substring (0, mostCharacters).trimEnd();
            cut = true;
        }

        return cut ? shown + " ..." : shown;
    }
}

PackageUnpack::PackageUnpack (juce::File packageFile, juce::File folder, juce::Thread& jobThread)
    : package (std::move (packageFile)), destination (std::move (folder)), job (jobThread)
{
}

juce::Result PackageUnpack::run()
{
    CheckedArchive checked;

    if (const auto check = checkArchive (package, checked); check.failed())
        return fail ("Couldn't unpack the download: " + check.getErrorMessage());

    if (checked.carriesResourceForks())
        return runSystemUnpacker (checked.declaredTotal + unpackSlackBytes);

    ArchiveUnpacker unpacker (package, checked, destination);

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
