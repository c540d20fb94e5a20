#include "install/BundleVersion.h"
#include "install/InterruptedInstalls.h"
#include "install/Locations.h"
#include "install/OtherVolume.h"
#include "install/WorkFolderLock.h"
#include "platform/BundleCopy.h"
#include "platform/Platform.h"
#include "support/AudioUnitRefreshSpy.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
    Product mySynth()
    {
        Product product;
        product.id = "mysynth";
        product.bundleName = "My Synth";
        return product;
    }

    juce::File workFolder()
    {
        return Platform::temporaryFolder().getChildFile ("install-mysynth");
    }

    /** The version of a bundle, "-" when there is none. */
    juce::String versionAt (const juce::File& bundle)
    {
        return bundle.isDirectory() ? readBundleVersion (bundle) : "-";
    }

    juce::String installed()
    {
        return versionAt (Locations::au (mySynth())) + " " + versionAt (Locations::vst3 (mySynth()));
    }

    /** Work folders of any job, finished or not, left in the temporary folder. */
    int workFoldersLeft()
    {
        return Platform::temporaryFolder().getNumberOfChildFiles (juce::File::findDirectories);
    }

    /** The moves an install job makes to put MySynth 2.0's AU and VST3 in
        place, after recording them, ending with the rename that marks its
        success. Each move can be the last before a kill. A bundle whose
        folder is on another volume is copied beside its place first. */
    std::vector<std::function<void()>> jobMoves (bool update)
    {
        const auto work = workFolder();
        std::vector<std::pair<juce::File, juce::File>> bundles;
        std::vector<std::function<void()>> moves;

        for (const auto& target : { Locations::au (mySynth()), Locations::vst3 (mySynth()) })
        {
            auto source = makeBundle (work.getChildFile ("unpacked/" + target.getFileName()), "2.0");
            target.getParentDirectory().createDirectory();

            if (target.getParentDirectory().isSymbolicLink())
            {
                const auto copy = makeAsideFolder (work, target.getParentDirectory()).getChildFile (target.getFileName());
                EXPECT_TRUE (Platform::copyBundle (source, copy));
                source = copy;
            }

            bundles.emplace_back (source, target);

            if (update)
                moves.push_back ([=] { target.moveFileTo (backupIn (work, target)); });

            moves.push_back ([=] { source.moveFileTo (target); });
        }

        EXPECT_TRUE (recordPlacing (work, bundles));
        moves.push_back ([=] { work.moveFileTo (finishedFolderFor (work)); });
        return moves;
    }

    /** A second process that holds a folder's lock until it is killed. */
    struct LockHolder
    {
        explicit LockHolder (const juce::File& folder)
        {
            holder.start (juce::StringArray {
                "python3", "-c",
                "import fcntl, os, sys, time\n"
                "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)\n"
                "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                "print('locked', flush=True)\n"
                "time.sleep(120)\n",
                folder.getChildFile (WorkFolderLock::fileName).getFullPathName() });

            char line[7] {};
            holder.readProcessOutput (line, 6);
            locked = juce::String (line) == "locked";
        }

        void kill()
        {
            holder.kill();
            holder.waitForProcessToFinish (5000);
        }

        juce::ChildProcess holder;
        bool locked = false;
    };
}

// A job killed after any of its moves: unless its success was marked, the
// product goes back whole to what it was, and no work folder is left, nor a
// hidden folder beside a bundle folder on another volume.
TEST (install, aKilledInstallIsRolledBackOrTidiedAwayAtTheNextStart)
{
    for (const auto otherVolume : { false, true })
    {
        for (const auto update : { true, false })
        {
            for (size_t done = 0;; ++done)
            {
                SandboxHome sandbox;
                const OtherVolume other;

                if (otherVolume)
                    other.linkHere (Locations::vst3 (mySynth()).getParentDirectory());

                if (update)
                {
                    makeBundle (Locations::au (mySynth()), "1.0");
                    makeBundle (Locations::vst3 (mySynth()), "1.0");
                }

                const auto moves = jobMoves (update);

                if (done > moves.size())
                    break;

                SCOPED_TRACE (juce::String (otherVolume ? "VST3 folder on another volume, " : "")
                              + (update ? "update killed after move " : "first install killed after move ") + juce::String (done));

                for (size_t i = 0; i < done; ++i)
                    moves[i]();

                const AudioUnitRefreshSpy registry;
                recoverInterruptedInstalls();

                EXPECT_EQ (installed(), done == moves.size() ? "2.0 2.0" : update ? "1.0 1.0" : "- -");
                EXPECT_EQ (registry.refreshes, done == moves.size() ? 0 : 1) << "only a roll-back changes the Components";
                EXPECT_EQ (workFoldersLeft(), 0);
                EXPECT_FALSE (other.contents().joinIntoString (" ").contains ("/."));

                if (Locations::au (mySynth()).exists())
                {
                    EXPECT_TRUE (Locations::au (mySynth()).getChildFile ("Contents/Resources/current").isSymbolicLink());
                }
            }
        }
    }
}

// What now stands where the killed job would have put its bundle was put
// there by someone else: recovery leaves it, and keeps the previous copy it
// could not return, with the folder.
TEST (install, recoveryTakesAwayOnlyWhatTheKilledJobPlaced)
{
    for (const auto update : { false, true })
    {
        SCOPED_TRACE (update ? "update" : "first install");
        SandboxHome sandbox;
        const auto au = Locations::au (mySynth());

        if (update)
            makeBundle (au, "1.0");

        const auto moves = jobMoves (update);

        if (update)
            moves[0]();

        makeBundle (au, "3.0");
        recoverInterruptedInstalls();

        EXPECT_EQ (versionAt (au), "3.0");
        EXPECT_EQ (workFolder().exists(), update);
        EXPECT_EQ (versionAt (backupIn (workFolder(), au)), update ? "1.0" : "-");
    }
}

TEST (install, aBackupThatCannotGoBackKeepsItsWorkFolder)
{
    SandboxHome sandbox;
    const auto au = Locations::au (mySynth());
    const auto vst3 = Locations::vst3 (mySynth());
    makeBundle (au, "1.0");
    makeBundle (vst3, "1.0");

    // Killed with both previous copies aside; the AU's folder has since
    // become a file.
    const auto moves = jobMoves (true);
    moves[0]();
    moves[2]();
    au.getParentDirectory().deleteRecursively();
    au.getParentDirectory().replaceWithText ("a file where the folder should be");

    recoverInterruptedInstalls();

    EXPECT_EQ (versionAt (vst3), "1.0");
    EXPECT_EQ (versionAt (backupIn (workFolder(), au)), "1.0");
    EXPECT_FALSE (backupIn (workFolder(), vst3).exists());
}

// The folder of a job that another copy of the application is running is
// left alone, however it looks; once that copy is killed, its folder is
// recovered.
TEST (install, recoverySkipsAFolderWhoseJobIsAliveInAnotherProcess)
{
    SandboxHome sandbox;
    makeBundle (Locations::au (mySynth()), "1.0");
    makeBundle (Locations::vst3 (mySynth()), "1.0");
    const auto moves = jobMoves (true);
    moves[0]();
    moves[1]();

    LockHolder other (workFolder());
    ASSERT_TRUE (other.locked);

    recoverInterruptedInstalls();
    EXPECT_EQ (installed(), "2.0 1.0");
    EXPECT_TRUE (backupIn (workFolder(), Locations::au (mySynth())).isDirectory());

    other.kill();
    recoverInterruptedInstalls();
    EXPECT_EQ (installed(), "1.0 1.0");
    EXPECT_EQ (workFoldersLeft(), 0);
}

// The record of the hidden folders beside bundle folders, cut short by a
// power cut, names no folder that recovery may delete.
TEST (install, aCutRecordOfHiddenFoldersDeletesNothingElse)
{
    SandboxHome sandbox;
    const auto vst3 = Locations::vst3 (mySynth());
    makeBundle (vst3, "1.0");
    workFolder().createDirectory();
    const auto hidden = makeAsideFolder (workFolder(), vst3.getParentDirectory());
    ASSERT_TRUE (hidden.isDirectory());

    const auto record = workFolder().getChildFile ("aside");
    const auto path = hidden.getFullPathName();
    record.replaceWithText (path.substring (0, path.lastIndexOf ("/")) + "\n" + path.substring (0, path.length() - 12) + "\n" + path);

    recoverInterruptedInstalls();

    EXPECT_EQ (installed(), "- 1.0");
    EXPECT_FALSE (hidden.exists());
    EXPECT_EQ (workFoldersLeft(), 0);
}
