#include "common/AccessProblem.h"
#include "install/InstallWorkFolder.h"
#include "install/WorkFolderLock.h"
#include "platform/Platform.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    constexpr uid_t otherUser = 65534;   // "nobody"

    // What the given check says when this user is someone else: run in a
    // child process that gives up root, as a user's own run after a root
    // run would be.
    std::string asOtherUser (const std::function<std::string()>& check)
    {
        int pipe[2];

        if (::pipe (pipe) != 0)
            return "no pipe";

        const auto child = ::fork();

        if (child == 0)
        {
            ::close (pipe[0]);
            const auto said = ::setgroups (0, nullptr) == 0 && ::setresgid (otherUser, otherUser, otherUser) == 0
                                  && ::setresuid (otherUser, otherUser, otherUser) == 0
                              ? check() : std::string ("couldn't become the other user");
            [[maybe_unused]] const auto written = ::write (pipe[1], said.data(), said.size());
            ::_exit (0);
        }

        ::close (pipe[1]);
        std::string said;
        char buffer[512];

        for (ssize_t got; (got = ::read (pipe[0], buffer, sizeof (buffer))) > 0;)
            said.append (buffer, (size_t) got);

        ::close (pipe[0]);
        ::waitpid (child, nullptr, 0);
        return said;
    }

    void giveToOtherUser (const juce::File& folder)
    {
        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
    }

    std::string lockSeen (const juce::File& folder, bool create)
    {
        const WorkFolderLock lock (folder, create);
        return std::string (lock.isHeld() ? "held" : lock.isHeldElsewhere() ? "held elsewhere" : "not held")
             + (lock.problem().has_value() ? ": " + lock.problem()->toStdString() : "");
    }
}

// A second holder finds the lock held; a lock that can't be opened at all
// is no one's, and says so rather than pretend an install runs.
TEST (install, aWorkFolderLockIsHeldOnlyWhileSomeoneHoldsIt)
{
    SandboxHome sandbox;
    const auto folder = sandbox.home().getChildFile ("Work/install-tidal-delay");

    EXPECT_EQ (lockSeen (folder, false), "not held") << "no folder, and none asked for";

    {
        const WorkFolderLock first (folder, true);
        ASSERT_TRUE (first.isHeld());
        EXPECT_EQ (lockSeen (folder, false), "held elsewhere");
    }

    EXPECT_EQ (lockSeen (folder, false), "held") << "the holder has gone";

    // A lock file that is a link is never opened: something is in the way.
    const auto linked = sandbox.home().getChildFile ("Work/install-linked");
    ASSERT_TRUE (linked.createDirectory());
    ASSERT_TRUE (sandbox.home().getChildFile ("elsewhere").createSymbolicLink (linked.getChildFile (WorkFolderLock::fileName), true));
    const auto seen = lockSeen (linked, false);
    EXPECT_EQ (seen.rfind ("not held: Couldn't open \"" + linked.getChildFile ("lock").getFullPathName().toStdString() + "\": ", 0), 0u)
        << seen;
}

// After a root run against a user's home, the user's own run names the
// folder that root made, the owner and the one command that gives it back.
TEST (install, aLockInAFolderOfAnotherUserNamesThePathAndTheFix)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make folders another user can't write";

    SandboxHome sandbox;
    const auto quenlor = sandbox.makeFolder ("Library/Application Support/Quenlor");

    for (auto folder = quenlor; folder != sandbox.home().getParentDirectory(); folder = folder.getParentDirectory())
        giveToOtherUser (folder);

    const auto work = Platform::temporaryFolder();
    const auto dataFolder = quenlor.getChildFile ("Quenlor Plugins");
    const auto product = "tidal-delay";

    // Root's run took the lock and left it, with the folders above it.
    {
        const WorkFolderLock rootsRun (InstallWorkFolder::forProduct (product), true);
        ASSERT_TRUE (rootsRun.isHeld());
    }

    const auto fix = "\"" + dataFolder.getFullPathName().toStdString() + "\" is owned by another user (root): run `sudo chown -R $USER \""
                   + dataFolder.getFullPathName().toStdString() + "\"`, or remove it as that user, and try again.";

    EXPECT_EQ (asOtherUser ([&] { return lockSeen (InstallWorkFolder::forProduct (product), false); }), "not held: " + fix)
        << "a lock left by root";
    EXPECT_EQ (asOtherUser ([&] { return lockSeen (InstallWorkFolder::forProduct ("glass-organ"), true); }), "not held: " + fix)
        << "a lock that can't be made";
    EXPECT_EQ (asOtherUser ([&]
    {
        InstallWorkFolder folder (product);
        return folder.take ("Tidal Delay").getErrorMessage().toStdString();
    }), "Couldn't install Tidal Delay: " + fix);
    EXPECT_TRUE (work.isDirectory());

    // Only the other user's own folders: nothing in the way.
    EXPECT_EQ (asOtherUser ([&] { return accessProblem (quenlor.getChildFile ("new")).value_or ("nothing").toStdString(); }),
               "nothing");
}
