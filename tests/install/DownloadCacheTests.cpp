#include "install/DownloadCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::String fingerprint = juce::String::repeatedString ("0123456789abcdef", 4);

    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
    }

    juce::String contentOf (const FileHandle& handle)
    {
        char bytes[64] {};
        const auto count = ::pread (handle.get(), bytes, sizeof (bytes) - 1, 0);
        return count > 0 ? juce::String (bytes, static_cast<size_t> (count)) : juce::String();
    }

    struct Scratch
    {
        Scratch()   { root.createDirectory(); }
        ~Scratch()  { root.deleteRecursively(); }

        juce::File root = juce::File::createTempFile ("cache");
        juce::File folder = root.getChildFile ("Quenlor Plugins/downloads");
        DownloadCache cache { folder };
    };
}

TEST (downloadCache, keepsOneFileAPackageThatOnlyTheUserCanRead)
{
    Scratch scratch;

    {
        const auto handle = scratch.cache.open (fingerprint, 100);
        ASSERT_TRUE (handle.isOpen());
        ASSERT_EQ (::write (handle.get(), "first part", 10), 10);
    }

    EXPECT_EQ (modeOf (scratch.folder), 0700);
    EXPECT_EQ (modeOf (scratch.cache.fileFor (fingerprint)), 0600);

    {
        const auto held = scratch.cache.open (fingerprint, 100);
        EXPECT_FALSE (scratch.cache.open (fingerprint, 100).isOpen()) << "one writer at a time";
    }

    // Made by something else, with modes that let others in.
    ::chmod (scratch.folder.getFullPathName().toRawUTF8(), 0755);
    ::chmod (scratch.cache.fileFor (fingerprint).getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (contentOf (scratch.cache.open (fingerprint, 100)), "first part");
    EXPECT_EQ (modeOf (scratch.folder), 0700);
    EXPECT_EQ (modeOf (scratch.cache.fileFor (fingerprint)), 0600);
    EXPECT_EQ (contentOf (scratch.cache.open (fingerprint, 0)), "first part") << "a size of 0 is unknown";
    EXPECT_EQ (contentOf (scratch.cache.open (fingerprint, 9)), "") << "longer than the package can be";

    scratch.cache.remove (fingerprint);
    EXPECT_FALSE (scratch.cache.fileFor (fingerprint).exists());
}

TEST (downloadCache, neverFollowsALinkNorTakesANameThatIsNotAFingerprint)
{
    Scratch scratch;
    const auto elsewhere = scratch.root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("precious").replaceWithText ("keep me"));

    ASSERT_TRUE (scratch.folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (scratch.folder, true));
    EXPECT_FALSE (scratch.cache.open (fingerprint, 100).isOpen()) << "the folder is a link";

    ASSERT_TRUE (scratch.folder.deleteFile());
    ASSERT_TRUE (scratch.cache.open (fingerprint, 100).isOpen());
    scratch.cache.remove (fingerprint);
    ASSERT_TRUE (elsewhere.getChildFile ("precious").createSymbolicLink (scratch.cache.fileFor (fingerprint), true));
    EXPECT_FALSE (scratch.cache.open (fingerprint, 1).isOpen()) << "the file is a link";
    EXPECT_EQ (elsewhere.getChildFile ("precious").loadFileAsString(), "keep me");

    for (const auto& name : { juce::String ("../../elsewhere/precious"), fingerprint.toUpperCase(), fingerprint.dropLastCharacters (1) })
        EXPECT_FALSE (scratch.cache.open (name, 100).isOpen()) << name;
}

TEST (downloadCache, aFileWithASecondNameElsewhereIsReplacedNotWrittenThrough)
{
    Scratch scratch;
    const auto elsewhere = scratch.root.getChildFile ("song.wav");

    {
        const auto handle = scratch.cache.open (fingerprint, 100);
        ASSERT_EQ (::write (handle.get(), "kept part", 9), 9);
    }

    ASSERT_EQ (::link (scratch.cache.fileFor (fingerprint).getFullPathName().toRawUTF8(), elsewhere.getFullPathName().toRawUTF8()), 0);

    const auto handle = scratch.cache.open (fingerprint, 100);
    ASSERT_TRUE (handle.isOpen());
    EXPECT_EQ (contentOf (handle), "");
    ASSERT_EQ (::write (handle.get(), "package", 7), 7);
    EXPECT_EQ (elsewhere.loadFileAsString(), "kept part");
}

TEST (downloadCache, onlyItsOwnFilesUnwrittenForAWeekAreRemovedAndNeverThroughALink)
{
    Scratch scratch;
    const auto now = juce::Time::getCurrentTime();
    const auto weekAgo = now - juce::RelativeTime::days (7.1);
    const auto stale = juce::String::repeatedString ("a", 64);

    ASSERT_TRUE (scratch.cache.open (stale, 0).isOpen());
    ASSERT_TRUE (scratch.cache.open (fingerprint, 0).isOpen());
    ASSERT_TRUE (scratch.cache.fileFor (stale).setLastModificationTime (weekAgo));
    ASSERT_TRUE (scratch.cache.fileFor (fingerprint).setLastModificationTime (now - juce::RelativeTime::days (6.9)));

    // What someone else put into the folder is theirs, however old. The name
    // in capitals is not the stale file's own in capitals: on a disk that
    // ignores case, as the Mac's usually does, that would be the same file.
    const juce::StringArray others { "notes.txt", juce::String::repeatedString ("B", 64) + ".part", stale + ".part.txt", stale };

    for (const auto& name : others)
    {
        ASSERT_TRUE (scratch.folder.getChildFile (name).replaceWithText ("theirs"));
        ASSERT_TRUE (scratch.folder.getChildFile (name).setLastModificationTime (weekAgo));
    }

    scratch.cache.removeStale (now);

    EXPECT_FALSE (scratch.cache.fileFor (stale).exists());
    EXPECT_TRUE (scratch.cache.fileFor (fingerprint).exists());

    for (const auto& name : others)
        EXPECT_TRUE (scratch.folder.getChildFile (name).exists()) << name;

    // A folder that is a link to another one is not the cache.
    const auto music = scratch.root.getChildFile ("Music");
    ASSERT_TRUE (scratch.folder.moveFileTo (music));
    ASSERT_TRUE (music.createSymbolicLink (scratch.folder, true));
    ASSERT_TRUE (music.getChildFile (stale + ".part").replaceWithText ("a song"));
    ASSERT_TRUE (music.getChildFile (stale + ".part").setLastModificationTime (weekAgo));

    scratch.cache.removeStale (now);

    EXPECT_TRUE (music.getChildFile (stale + ".part").exists());
}

// A package copied back into the cache is the cache's own file again (no
// second name a later download could write through), and the package stays
// where it was; what the cache held under that name before gives way.
TEST (downloadCache, aCopyKeptAgainLeavesThePackageAndIsTheCachesOwn)
{
    Scratch scratch;
    const auto package = scratch.root.getChildFile ("packages/package.zip");
    ASSERT_TRUE (package.getParentDirectory().createDirectory());
    ASSERT_TRUE (package.replaceWithText ("the whole package"));

    {
        const auto earlier = scratch.cache.open (fingerprint, 0);
        ASSERT_EQ (::write (earlier.get(), "an older, longer part of something", 34), 34);
    }

    scratch.cache.keepCopy (fingerprint, package);

    EXPECT_EQ (package.loadFileAsString(), "the whole package");
    EXPECT_EQ (scratch.cache.fileFor (fingerprint).loadFileAsString(), "the whole package");
    EXPECT_EQ (modeOf (scratch.cache.fileFor (fingerprint)), 0600);

    struct stat info {};
    ASSERT_EQ (::stat (package.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_nlink, 1u) << "a copy, not a second name";
}
