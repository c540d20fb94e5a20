#include "storage/DataFolder.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
    int modeOf (const juce::File& file)
    {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        return static_cast<int> (info.st_mode & 0777);
    }

    const juce::String dataFolder = "Library/Application Support/Quenlor/Quenlor Plugins";
}

TEST (storage, dataFolderLivesInTheLibraryBelowHome)
{
    SandboxHome sandbox;
    EXPECT_EQ (DataFolder::current(), sandbox.home().getChildFile (dataFolder));
    EXPECT_EQ (sessionFile(), sandbox.home().getChildFile (dataFolder + "/session"));
    EXPECT_EQ (DataFolder::former(), sandbox.home().getChildFile ("Library/Application Support/Brask/Rivizu Zuvaruv"));
}

TEST (storage, sessionIsWrittenPrivatelyWithOneLineEnd)
{
    SandboxHome sandbox;

    ASSERT_TRUE (writeSessionFile ("token-1"));
    ASSERT_TRUE (writeSessionFile ("token-2"));

    EXPECT_EQ (sessionFile().loadFileAsString(), "token-2\n");
    EXPECT_EQ (modeOf (sessionFile()), 0600);
    EXPECT_FALSE (sessionFile().getSiblingFile ("session.tmp").exists());
    EXPECT_EQ (readSessionToken(), "token-2");
}

TEST (storage, leftoverTemporaryFileEndsUpPrivate)
{
    SandboxHome sandbox;
    const auto leftover = sandbox.writeFile (dataFolder + "/session.tmp", "old");
    ::chmod (leftover.getFullPathName().toRawUTF8(), 0644);

    ASSERT_TRUE (writeSessionFile ("fresh"));
    EXPECT_EQ (modeOf (sessionFile()), 0600);
    EXPECT_EQ (readSessionToken(), "fresh");
}

TEST (storage, sessionThatCannotBeWrittenLeavesTheOldOne)
{
    SandboxHome sandbox;
    ASSERT_TRUE (writeSessionFile ("kept"));
    // A folder in the temporary file's place makes the open fail.
    sandbox.makeFolder (dataFolder + "/session.tmp");

    EXPECT_FALSE (writeSessionFile ("lost"));
    EXPECT_EQ (readSessionToken(), "kept");
}

TEST (storage, missingSessionReadsAsLoggedOut)
{
    SandboxHome sandbox;
    EXPECT_EQ (readSessionToken(), "");
    sandbox.writeFile (dataFolder + "/session", "  abc\n\n");
    EXPECT_EQ (readSessionToken(), "abc");
}

TEST (storage, channelFileIsReadExactly)
{
    SandboxHome sandbox;
    const std::pair<const char*, const char*> cases[] {
        { "beta", "beta" },
        { "\n  beta  \n\n", "beta" },
        { "Beta", "public" },
        { "public", "public" },
        { "", "public" },
    };

    for (const auto& [contents, expected] : cases)
    {
        sandbox.writeFile (dataFolder + "/channel", contents);
        EXPECT_EQ (readChannel(), expected) << "file holding '" << contents << "'";
    }
}

TEST (storage, channelSwitchWritesAndRemovesTheFile)
{
    SandboxHome sandbox;
    const auto file = sandbox.home().getChildFile (dataFolder + "/channel");

    writeChannel ("beta");
    EXPECT_EQ (file.loadFileAsString(), "beta\n");
    EXPECT_EQ (readChannel(), "beta");

    writeChannel ("public");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (readChannel(), "public");
}
