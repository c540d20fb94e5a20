#include "storage/SupportLog.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <vector>

namespace
{
    int modeOf (const juce::File& file)
    {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        return static_cast<int> (info.st_mode & 0777);
    }

    // 2026-12-14 00:22:23 UTC and 456 ms.
    const auto aMoment = juce::Time (static_cast<juce::int64> (1797207743456));

    SupportLog::Entry numbered (const juce::String& writer, int number)
    {
        SupportLog::Entry entry;
        entry.action = "install";
        entry.productId = writer;
        entry.toVersion = "1.0." + juce::String (number);
        entry.ok = true;
        entry.message = "Installed version 1.0." + juce::String (number) + ".";
        return entry;
    }

    // The writer and the number of a line that numbered() made, or {"", -1}
    // when the line is not one of them whole.
    std::pair<juce::String, int> readNumbered (const juce::String& line)
    {
        const auto fields = juce::StringArray::fromTokens (line.replace ("  ", "|"), "|", {});
        const auto number = fields[3].fromLastOccurrenceOf (".", false, false);

        if (fields.size() != 6 || fields[1] != "install" || fields[3] != "none -> 1.0." + number || fields[4] != "ok"
            || number.isEmpty() || ! number.containsOnly ("0123456789") || fields[5] != "Installed version 1.0." + number + ".")
            return { {}, -1 };

        return { fields[2], number.getIntValue() };
    }
}

TEST (storage, supportLogLinesHoldEveryKnownFieldOnOneLine)
{
    SupportLog::Entry update;
    update.action = "update";
    update.productId = "glass-organ";
    update.fromVersion = "2.0.0";
    update.toVersion = "2.1.0";
    update.bytes = 1234567;
    update.seconds = 4.26;
    update.ok = true;
    update.message = "Installed version 2.1.0. Rescan plug-ins in your DAW if it's open.";

    SupportLog::Entry install;
    install.action = "install";
    install.productId = "ember-drive";
    install.toVersion = "3.0";
    install.bytes = 0;
    install.seconds = 0.0;
    install.message = "Couldn't reach the download server. Check your internet connection.";

    SupportLog::Entry uninstall;
    uninstall.action = "uninstall";
    uninstall.productId = "ember-drive";
    uninstall.fromVersion = "3.0";
    uninstall.ok = true;
    uninstall.message = "Uninstalled (moved to the Trash).";

    // A repair keeps its version, named once.
    auto repair = update;
    repair.action = "repair";
    repair.fromVersion = "2.1.0";
    repair.message = "Repaired: version 2.1.0 is back as it was installed.";

    SupportLog::Entry login;
    login.action = "login";
    login.message = "The login timed out. Please try again.";

    const std::pair<SupportLog::Entry, const char*> cases[] {
        { update, "2026-12-14T00:22:23Z  update  glass-organ  2.0.0 -> 2.1.0  1234567 bytes  4.3 s  ok  "
                  "Installed version 2.1.0. Rescan plug-ins in your DAW if it's open." },
        { install, "2026-12-14T00:22:23Z  install  ember-drive  none -> 3.0  0 bytes  0.0 s  failed  "
                   "Couldn't reach the download server. Check your internet connection." },
        { uninstall, "2026-12-14T00:22:23Z  uninstall  ember-drive  3.0 -> none  ok  Uninstalled (moved to the Trash)." },
        { repair, "2026-12-14T00:22:23Z  repair  glass-organ  2.1.0  1234567 bytes  4.3 s  ok  "
                  "Repaired: version 2.1.0 is back as it was installed." },
        { login, "2026-12-14T00:22:23Z  login  failed  The login timed out. Please try again." },
    };

    for (const auto& [entry, expected] : cases)
        EXPECT_EQ (SupportLog::lineFor (entry, aMoment), expected);
}

TEST (storage, supportLogEscapesWhatWouldBreakOrHideALine)
{
    SupportLog::Entry entry;
    entry.action = "install";
    entry.productId = "odd\nid";
    entry.toVersion = "1.0\r";
    entry.message = juce::CharPointer_UTF8 ("Couldn't unpack the download: a\\b\n\tc\r\nd \x1b[2J e\x7f f\xc2\x85 g\xe2\x80\xa8 h\xe2\x80\xae \xc3\xa9t\xc3\xa9");

    EXPECT_EQ (SupportLog::lineFor (entry, aMoment),
               juce::String (juce::CharPointer_UTF8 ("2026-12-14T00:22:23Z  install  odd\\nid  none -> 1.0\\r  failed  "
                                                     "Couldn't unpack the download: a\\\\b\\n\\tc\\r\\nd \\u001b[2J e\\u007f "
                                                     "f\\u0085 g\\u2028 h\\u202e \xc3\xa9t\xc3\xa9")));
}

TEST (storage, supportLogIsAPrivateFileInTheUsersLogFolder)
{
    SandboxHome sandbox;
    const auto log = SupportLog::forThisUser();
    const auto folder = sandbox.home().getChildFile ("Library/Logs/Quenlor Plugins");

    EXPECT_EQ (log.getFile(), folder.getChildFile ("support.log"));
    EXPECT_EQ (SupportLog::folder(), folder);
    EXPECT_EQ (log.lastEntries (10), juce::StringArray());

    for (int number = 0; number < 5; ++number)
        ASSERT_TRUE (log.append (numbered ("a", number)));

    EXPECT_EQ (modeOf (folder), 0700);
    EXPECT_EQ (modeOf (log.getFile()), 0600);

    const auto lastTwo = log.lastEntries (2);
    ASSERT_EQ (lastTwo.size(), 2);
    EXPECT_EQ (readNumbered (lastTwo[0]).second, 3);
    EXPECT_EQ (readNumbered (lastTwo[1]).second, 4);
    EXPECT_EQ (log.lastEntries (100).size(), 5);

    // A line still being written is not an entry yet.
    log.getFile().appendText ("2026-12-14T00:22:23Z  inst");
    EXPECT_EQ (readNumbered (log.lastEntries (1)[0]).second, 4);
}

TEST (storage, supportLogThatCannotBeWrittenSaysSo)
{
    SandboxHome sandbox;
    sandbox.writeFile ("Library/Logs/Quenlor Plugins", "a file where the folder belongs");

    EXPECT_FALSE (SupportLog::forThisUser().append (numbered ("a", 1)));
    SupportLog::record (numbered ("a", 2));
    EXPECT_EQ (SupportLog::forThisUser().lastEntries (5), juce::StringArray());
}

// Another program that holds the log's lock and never lets go (stopped in a
// debugger, say) costs an entry, never a hang.
TEST (storage, supportLogHeldByAnotherProgramGivesUpTheEntry)
{
    SandboxHome sandbox;
    const SupportLog log (SupportLog::forThisUser().getFile(), SupportLog::defaultBound, 200);
    ASSERT_TRUE (log.append (numbered ("a", 1)));

    const auto lockFile = log.getFile().getSiblingFile ("support.log.lock");
    const auto holder = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (holder, 0);
    ASSERT_EQ (::flock (holder, LOCK_EX), 0);

    EXPECT_FALSE (log.append (numbered ("a", 2)));
    ::close (holder);

    EXPECT_TRUE (log.append (numbered ("a", 3)));
    const auto entries = log.lastEntries (5);
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (readNumbered (entries[1]).second, 3);
}

TEST (storage, supportLogPastItsBoundKeepsOnlyTheNewestWholeEntries)
{
    SandboxHome sandbox;
    constexpr juce::int64 bound = 4096;
    const SupportLog log (sandbox.home().getChildFile ("logs/support.log"), bound);

    for (int number = 0; number < 300; ++number)
    {
        ASSERT_TRUE (log.append (numbered ("a", number)));
        ASSERT_LE (log.getFile().getSize(), bound);
    }

    const auto lines = log.lastEntries (1000);
    ASSERT_GT (lines.size(), 10);
    EXPECT_LT (log.getFile().getSize(), bound);
    EXPECT_TRUE (log.getFile().loadFileAsString().startsWith ("20"));

    for (int index = 0; index < lines.size(); ++index)
        EXPECT_EQ (readNumbered (lines[index]).second, 300 - lines.size() + index) << lines[index];

    EXPECT_FALSE (log.getFile().getSiblingFile ("support.log.new").exists());
}

// Each writer opens the file on its own, as a second program does. The log
// starts just under its bound, so that it is trimmed while they write: the
// oldest half goes, which holds none of their entries.
TEST (storage, supportLogWritersAtOnceLoseAndTearNothing)
{
    SandboxHome sandbox;
    const SupportLog log (sandbox.home().getChildFile ("logs/support.log"));
    constexpr int writers = 6, entriesEach = 600;

    const auto earlierLine = SupportLog::lineFor (numbered ("earlier", 0), aMoment);
    juce::MemoryOutputStream earlier;

    while (earlier.getDataSize() < static_cast<size_t> (SupportLog::defaultBound - 2048))
        earlier << earlierLine << "\n";

    ASSERT_TRUE (log.getFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (log.getFile().replaceWithData (earlier.getData(), earlier.getDataSize()));

    std::vector<std::thread> threads;

    for (int writer = 0; writer < writers; ++writer)
        threads.emplace_back ([&log, writer]
        {
            for (int number = 0; number < entriesEach; ++number)
                log.append (numbered ("writer" + juce::String (writer), number));
        });

    for (auto& thread : threads)
        thread.join();

    std::map<juce::String, std::vector<int>> seen;
    int earlierLeft = 0;

    for (const auto& line : juce::StringArray::fromLines (log.getFile().loadFileAsString().trimEnd()))
    {
        if (line == earlierLine)
        {
            ++earlierLeft;
            continue;
        }

        const auto [writer, number] = readNumbered (line);
        ASSERT_GE (number, 0) << "torn: " << line;
        seen[writer].push_back (number);
    }

    EXPECT_LT (earlierLeft, 8000);
    EXPECT_LE (log.getFile().getSize(), SupportLog::defaultBound);

    for (int writer = 0; writer < writers; ++writer)
    {
        const auto& numbers = seen["writer" + juce::String (writer)];
        ASSERT_EQ (numbers.size(), static_cast<size_t> (entriesEach)) << writer;

        for (size_t index = 0; index < numbers.size(); ++index)
            ASSERT_EQ (numbers[index], static_cast<int> (index)) << writer;
    }
}
