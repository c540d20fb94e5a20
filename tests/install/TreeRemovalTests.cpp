#include "install/TreeRemoval.h"
#include "install/WorkFolderLock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** Folders nested past the longest path the system takes, made one
        step at a time from the folder above, with a file at the bottom. */
    void makeTreeDeeperThanAPath (const juce::File& top)
    {
        top.createDirectory();
        auto folder = ::open (top.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        const auto levels = PATH_MAX / 8 + 10;

        for (int level = 0; level < levels; ++level)
        {
            ::mkdirat (folder, "deeper!", 0755);
            const auto next = ::openat (folder, "deeper!", O_RDONLY | O_DIRECTORY);
            ::close (folder);
            folder = next;
        }

        ::close (::openat (folder, "bottom", O_WRONLY | O_CREAT, 0644));
        ::close (folder);
    }
}

TEST (install, aWorkFolderOfAnyDepthIsDeleted)
{
    SandboxHome sandbox;
    const auto work = sandbox.makeFolder ("work");
    const WorkFolderLock lock (work, false);
    ASSERT_TRUE (lock.isHeld());

    makeTreeDeeperThanAPath (work.getChildFile ("unpacked"));
    makeTreeDeeperThanAPath (work.getChildFile ("old-MySynth.vst3"));

    // A folder its owner may not write into, as an archive can ask for.
    const auto closed = sandbox.makeFolder ("work/old-Other.vst3/Contents");
    sandbox.writeFile ("work/old-Other.vst3/Contents/Info.plist", "<plist/>");
    ::chmod (closed.getFullPathName().toRawUTF8(), 0500);
    ::symlink (sandbox.makeFolder ("kept").getFullPathName().toRawUTF8(), work.getChildFile ("link").getFullPathName().toRawUTF8());
    sandbox.writeFile ("kept/file", "x");

    WorkFolderLock::empty (work);

    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (work.getChildFile (WorkFolderLock::fileName).existsAsFile());
    EXPECT_TRUE (sandbox.home().getChildFile ("kept/file").existsAsFile());

    makeTreeDeeperThanAPath (work.getChildFile ("unpacked"));
    WorkFolderLock::remove (work);

    EXPECT_FALSE (work.exists());
    EXPECT_TRUE (removeTree (work));
}
