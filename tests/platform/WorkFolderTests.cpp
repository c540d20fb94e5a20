#include "install/DownloadCache.h"
#include "platform/Platform.h"
#include "storage/DataFolder.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace
{
    juce::String foldersSeenBy (const juce::File& executable)
    {
        // Only its standard output: a debug build of the framework greets
        // on the error stream.
        juce::ChildProcess process;
        return process.start (juce::StringArray { executable.getFullPathName() }, juce::ChildProcess::wantStdOut)
                   ? process.readAllProcessOutput() : juce::String();
    }
}

// The window and the command-line program are two executables with their own
// names; a folder derived from the name would split the locks, the recovery
// of interrupted installs and the download cache between them.
TEST (platform, everyFrontEndSharesOneWorkFolderWhateverItsName)
{
    SandboxHome sandbox;
    const auto probe = juce::File (QUENLOR_WORK_FOLDER_PROBE_PATH);
    const auto expected = DataFolder::current().getChildFile ("Work").getFullPathName() + "\n"
                        + DataFolder::current().getChildFile ("Work/downloads").getFullPathName() + "\n";

    for (const auto* name : { "Quenlor Plugins", "quenlor-plugins", "renamed by the user" })
    {
        const auto copy = sandbox.home().getChildFile ("bin").getChildFile (name);
        ASSERT_TRUE (copy.getParentDirectory().createDirectory());
        ASSERT_TRUE (probe.copyFileTo (copy));
        ASSERT_TRUE (copy.setExecutePermission (true));
        EXPECT_EQ (foldersSeenBy (copy), expected) << name;
    }

    EXPECT_EQ (Platform::temporaryFolder(), DataFolder::current().getChildFile ("Work"));
    EXPECT_EQ (DownloadCache::defaultFolder(), Platform::temporaryFolder().getChildFile ("downloads"));
}
