#include "install/ArchiveUnpacker.h"
#include "common/FileHandle.h"
#include "install/EarlyUnpack.h"
#include "install/UnpackedTreeCheck.h"
#include "install/ZipMaker.h"
#include "support/RandomBytes.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string_view>
#include <sys/stat.h>

namespace
{
    juce::String runTool (const juce::StringArray& command)
    {
        juce::ChildProcess tool;

        if (! tool.start (command))
            return "could not start " + command[0];

        const auto output = tool.readAllProcessOutput();
        return tool.waitForProcessToFinish (60000) && tool.getExitCode() == 0 ? juce::String() : output;
    }

    /** Every file, folder and link below a folder, with what matters of
        each: a file's permissions and content, a link's target. */
    std::map<std::string, std::string> describe (const juce::File& folder)
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> found;
        const fs::path root (folder.getFullPathName().toStdString());

        for (const auto& item : fs::recursive_directory_iterator (root))
        {
            const auto path = fs::relative (item.path(), root).string();
            struct stat info {};
            ::lstat (item.path().c_str(), &info);

            if (item.is_symlink())
                found[path] = "link to " + fs::read_symlink (item.path()).string();
            else if (item.is_directory())
                found[path] = "folder";
            else
            {
                juce::MemoryBlock content;
                juce::File (item.path().string()).loadFileAsData (content);
                const std::string_view bytes (static_cast<const char*> (content.getData()), content.getSize());
                found[path] = "file " + std::to_string (info.st_mode & 07777) + " " + std::to_string (content.getSize())
                            + " " + std::to_string (std::hash<std::string_view>() (bytes));
            }
        }

        return found;
    }

    juce::Result unpack (const juce::File& zip, const juce::File& destination)
    {
        CheckedArchive checked;

        if (const auto check = checkArchive (zip, checked); check.failed())
            return check;

        return ArchiveUnpacker (zip, checked, destination).unpack();
    }

    /** What the system's unpacker makes of the archive, once compared
        with the check's reading and given its modes, as an install does. */
    juce::Result unzip (const juce::File& zip, const juce::File& destination)
    {
        CheckedArchive checked;

        if (const auto check = checkArchive (zip, checked); check.failed())
            return check;

        if (const auto output = runTool ({ "unzip", "-q", zip.getFullPathName(), "-d", destination.getFullPathName() }); output.isNotEmpty())
            return juce::Result::fail (output);

        return checkUnpackedTree (destination, checked);
    }

    // Both ways of unpacking must give the same tree: names, kinds, link
    // targets, contents and modes.
    void expectUnpacksAsUnzipDoes (const juce::File& zip, const juce::File& scratch)
    {
        const auto ours = scratch.getChildFile ("ours"), unzips = scratch.getChildFile ("unzip");
        ours.deleteRecursively();
        unzips.deleteRecursively();

        const auto unzipped = unzip (zip, unzips);
        ASSERT_TRUE (unzipped.wasOk()) << unzipped.getErrorMessage();

        const auto result = unpack (zip, ours);

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (describe (ours), describe (unzips));
        EXPECT_GT (describe (ours).size(), 3u);
    }

    /** A plug-in bundle as the maker's build lays one out: an executable, a
        framework with its chain of links, an empty folder, a text file large
        enough to inflate in many steps and a sample file large enough to be
        shared among the workers. */
    void makePlugInTree (const juce::File& content)
    {
        const auto contents = content.getChildFile ("MySynth.vst3/Contents");
        const auto framework = contents.getChildFile ("Frameworks/Engine.framework");

        contents.getChildFile ("Info.plist").create();
        contents.getChildFile ("Info.plist").replaceWithText ("<plist/>");
        contents.getChildFile ("MacOS").createDirectory();
        contents.getChildFile ("MacOS/MySynth").replaceWithText ("binary");
        contents.getChildFile ("MacOS/MySynth").setExecutePermission (true);
        framework.getChildFile ("Versions/A/Resources").createDirectory();
        framework.getChildFile ("Versions/A/Engine").replaceWithText ("engine");
        framework.getChildFile ("Versions/A/Engine").setExecutePermission (true);
        framework.getChildFile ("Versions/A/Resources/Info.plist").replaceWithText ("<plist/>");
        ::symlink ("A", framework.getChildFile ("Versions/Current").getFullPathName().toRawUTF8());
        ::symlink ("Versions/Current/Engine", framework.getChildFile ("Engine").getFullPathName().toRawUTF8());
        ::symlink ("Versions/Current/Resources", framework.getChildFile ("Resources").getFullPathName().toRawUTF8());
        contents.getChildFile ("Resources/Empty").createDirectory();

        juce::MemoryOutputStream presets;

        for (int i = 0; i < 100000; ++i)
            presets << "preset " << i << " = " << (i * 7919) % 1000 << "\n";

        contents.getChildFile ("Resources/presets.txt").replaceWithText (presets.toString());
        writeRandomBytes (contents.getChildFile ("Resources/samples.bin"), juce::int64 (70) << 20, 7);

        content.getChildFile ("MySynth.component/Contents").createDirectory();
        const auto plist = content.getChildFile ("MySynth.component/Contents/Info.plist");
        plist.replaceWithText ("<plist/>");
        ::chmod (plist.getFullPathName().toRawUTF8(), 0600);
    }
}

// The reference is the ZIP tool's own extraction of the same archive: what
// it makes of each file, folder and link, ours must make too.
TEST (install, archivesUnpackAsTheZipToolUnpacksThem)
{
    SandboxHome sandbox;
    const auto scratch = sandbox.home();

    {
        SCOPED_TRACE ("a plug-in packed by the zip tool");
        const auto content = scratch.getChildFile ("content");
        makePlugInTree (content);
        const auto zip = scratch.getChildFile ("tool.zip");
        ASSERT_EQ (runTool ({ "/bin/sh", "-c", "cd \"$1\" && zip -qry -n .bin \"$2\" .", "sh",
                              content.getFullPathName(), zip.getFullPathName() }), "");
        content.deleteRecursively();
        expectUnpacksAsUnzipDoes (zip, scratch);
    }

    // Links before their targets, files before their folders (which have no
    // entries of their own), stored and deflated side by side.
    const juce::StringArray anyOrder {
        "link", "MySynth.vst3/Contents/Frameworks/Engine.framework/Engine", "Versions/Current/Engine",
        "deflated", "MySynth.vst3/Contents/Frameworks/Engine.framework/Versions/A/Engine", juce::String::repeatedString ("engine ", 5000),
        "mode", "MySynth.vst3/Contents/Frameworks/Engine.framework/Versions/A/Engine", "755",
        "link", "MySynth.vst3/Contents/Frameworks/Engine.framework/Versions/Current", "A",
        "file", "MySynth.component/Contents/Info.plist", "<plist/>",
        "zeros", "MySynth.vst3/Contents/Resources/exactly two MiB", "2097152",
        "file", "MySynth.vst3/Contents/Info.plist", "<plist/>",
        "mode", "MySynth.vst3/Contents/Info.plist", "600",
    };

    juce::StringArray zip64Words { "--zip64" };
    zip64Words.addArray (anyOrder);
    const std::vector<ZipRecipe> made { { scratch.getChildFile ("python.zip"), anyOrder },
                                        { scratch.getChildFile ("python-zip64.zip"), zip64Words } };
    makeZips (made);

    for (const auto& [zip, words] : made)
    {
        SCOPED_TRACE ("made by Python, in any order: " + zip.getFileName());
        expectUnpacksAsUnzipDoes (zip, scratch);
    }
}

// The digests are taken as the files are written, a large stored file's in
// a pass of its own beside its pieces; sha256sum reads what was written.
TEST (install, theUnpackerGivesTheDigestOfEachFileItWrote)
{
    SandboxHome sandbox;
    const auto content = sandbox.home().getChildFile ("content");
    makePlugInTree (content);
    const auto zip = sandbox.home().getChildFile ("tool.zip");
    ASSERT_EQ (runTool ({ "/bin/sh", "-c", "cd \"$1\" && zip -qry -n .bin \"$2\" .", "sh",
                          content.getFullPathName(), zip.getFullPathName() }), "");

    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).wasOk());
    const auto destination = sandbox.home().getChildFile ("unpacked");
    ArchiveUnpacker unpacker (zip, checked, destination);
    ASSERT_TRUE (unpacker.unpack().wasOk());

    const auto& digests = unpacker.fileDigests();
    ASSERT_EQ (digests.size(), checked.entries.size());
    auto files = 0;

    for (size_t i = 0; i < digests.size(); ++i)
    {
        const auto& entry = checked.entries[i];
        SCOPED_TRACE (entry.name);

        if (entry.kind != CheckedEntry::Kind::file)
        {
            EXPECT_TRUE (digests[i].isEmpty());
            continue;
        }

        juce::ChildProcess sum;
        ASSERT_TRUE (sum.start (juce::StringArray { "sha256sum", destination.getChildFile (entry.path.joinIntoString ("/")).getFullPathName() }));
        EXPECT_EQ (digests[i], sum.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false));
        ++files;
    }

    EXPECT_GE (files, 6);
}

TEST (install, anUnpackThatCannotWriteAnEntryAsItIsFails)
{
    const struct { const char* name; juce::StringArray entries; juce::String reason; } cases[] {
        { "the same file twice", { "file", "MySynth.vst3/a", "1", "file", "MySynth.vst3/a", "2" },
          "two entries would be the same file (MySynth.vst3/a, MySynth.vst3/a)." },
        { "a file and a link of one name", { "file", "MySynth.vst3/a", "1", "link", "MySynth.vst3/a", "b" },
          "two entries would be the same file (MySynth.vst3/a, MySynth.vst3/a)." },
        { "a file where a folder is", { "file", "MySynth.vst3", "1", "file", "MySynth.vst3/a", "1" },
          "two entries would be the same file (MySynth.vst3, MySynth.vst3/a)." },
        { "a method it cannot read", { "bzip2", "MySynth.vst3/a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" },
          "an entry is packed in a way this installer can't read (MySynth.vst3/a)." },
        { "a bomb", { "bomb", "MySynth.vst3/a", "5000000" }, "it unpacks to more than it says it holds." },
    };

    SandboxHome sandbox;
    std::vector<ZipRecipe> recipes;

    for (const auto& c : cases)
        recipes.push_back ({ sandbox.home().getChildFile (juce::String (c.name) + ".zip"), c.entries });

    makeZips (recipes);

    for (size_t i = 0; i < recipes.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        const auto destination = sandbox.home().getChildFile ("unpacked");
        const auto result = unpack (recipes[i].first, destination);

        EXPECT_EQ (result.getErrorMessage(), cases[i].reason);
        destination.deleteRecursively();
    }

    const auto zip = makeZip (sandbox.home().getChildFile ("plain.zip"), { "file", "a", "1", "file", "b/c/d", "1" });
    EXPECT_TRUE (unpack (zip, sandbox.makeFolder ("there already")).getErrorMessage().startsWith ("couldn't make the folder"));

    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).wasOk());
    ArchiveUnpacker stopped (zip, checked, sandbox.home().getChildFile ("stopped"));
    stopped.stop();
    EXPECT_EQ (stopped.unpack().getErrorMessage(), "it was stopped.");
    EXPECT_EQ (sandbox.home().getChildFile ("stopped").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// The check is what keeps hostile names out; should it ever pass one, the
// unpacker still writes nothing through a link, as links are made last and
// no path is followed through one.
TEST (install, theUnpackerNeverWritesThroughALinkEvenOneTheCheckMissed)
{
    SandboxHome sandbox;
    const auto outside = sandbox.makeFolder ("outside");
    const auto zip = makeZip (sandbox.home().getChildFile ("links.zip"),
                              { "link", "lib", "somewhere", "file", "lib/evil", "x", "file", "top", "x" });

    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).failed());

    // What the check would hand over had it passed the archive.
    checked = {};
    checked.entries.push_back ({ "lib", { "lib" }, CheckedEntry::Kind::link, 0, false, 0, 0, 0, 0, 0777, outside.getFullPathName() });
    checked.entries.push_back ({ "lib/evil", { "lib", "evil" }, CheckedEntry::Kind::file, 0, false, 0, 0, 0, 0, 0644, {} });

    const auto result = ArchiveUnpacker (zip, checked, sandbox.home().getChildFile ("unpacked")).unpack();

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (sandbox.home().getChildFile ("unpacked/lib").isSymbolicLink());
}

// Whatever modes the archive gives, nothing placed is writable by anyone but
// the user, nor set-id; only the execute bit is taken from it.
TEST (install, bothWaysOfUnpackingGiveSafeModes)
{
    SandboxHome sandbox;
    const auto zip = makeZip (sandbox.home().getChildFile ("modes.zip"), {
        "folder", "MySynth.vst3/Contents/", "", "mode", "MySynth.vst3/Contents/", "777",
        "file", "MySynth.vst3/Contents/MacOS/MySynth", "binary", "mode", "MySynth.vst3/Contents/MacOS/MySynth", "777",
        "file", "MySynth.vst3/Contents/MacOS/helper", "binary", "mode", "MySynth.vst3/Contents/MacOS/helper", "4755",
        "file", "MySynth.vst3/Contents/Info.plist", "<plist/>", "mode", "MySynth.vst3/Contents/Info.plist", "666",
        "file", "MySynth.vst3/Contents/Resources/private", "x", "mode", "MySynth.vst3/Contents/Resources/private", "600" });

    const std::map<std::string, std::string> expected {
        { "MySynth.vst3", "folder 493" }, { "MySynth.vst3/Contents", "folder 493" },
        { "MySynth.vst3/Contents/MacOS", "folder 493" }, { "MySynth.vst3/Contents/Resources", "folder 493" },
        { "MySynth.vst3/Contents/MacOS/MySynth", "file 493" }, { "MySynth.vst3/Contents/MacOS/helper", "file 493" },
        { "MySynth.vst3/Contents/Info.plist", "file 420" }, { "MySynth.vst3/Contents/Resources/private", "file 420" },
    };

    const auto modesIn = [] (const juce::File& folder)
    {
        std::map<std::string, std::string> modes;

        for (const auto& [path, description] : describe (folder))
        {
            struct stat info {};
            ::lstat (folder.getChildFile (path).getFullPathName().toRawUTF8(), &info);
            modes[path] = description.substr (0, description.find (' ')) + " " + std::to_string (info.st_mode & 07777);
        }

        return modes;
    };

    // A folder the user's mask would open to the group is closed again.
    const auto previousMask = ::umask (0);
    const auto ours = unpack (zip, sandbox.home().getChildFile ("ours"));
    const auto theirs = unzip (zip, sandbox.home().getChildFile ("unzip"));
    ::umask (previousMask);

    ASSERT_TRUE (ours.wasOk()) << ours.getErrorMessage();
    ASSERT_TRUE (theirs.wasOk()) << theirs.getErrorMessage();
    EXPECT_EQ (modesIn (sandbox.home().getChildFile ("ours")), expected);
    EXPECT_EQ (modesIn (sandbox.home().getChildFile ("unzip")), expected);
}

// The system's unpacker reads the archive for itself: whatever it wrote
// that the check did not read the same way is refused.
TEST (install, aTreeThatDiffersFromTheCheckedListIsRefused)
{
    const struct { const char* name; std::function<void (const juce::File&)> change; juce::String reason; } cases[] {
        { "as listed", [] (const juce::File&) {}, {} },
        { "an extra file", [] (const juce::File& tree) { tree.getChildFile ("MySynth.vst3/Contents/extra").replaceWithText ("x"); },
          "MySynth.vst3/Contents/extra is not in the list." },
        { "a missing file", [] (const juce::File& tree) { tree.getChildFile ("MySynth.vst3/Contents/Info.plist").deleteFile(); },
          "MySynth.vst3/Contents/Info.plist is missing." },
        { "a file of another size", [] (const juce::File& tree) { tree.getChildFile ("MySynth.vst3/Contents/Info.plist").appendText ("more"); },
          "MySynth.vst3/Contents/Info.plist is not what the list says." },
        { "a link elsewhere", [] (const juce::File& tree)
          {
              const auto link = tree.getChildFile ("MySynth.vst3/Contents/Current");
              link.deleteFile();
              ::symlink ("/", link.getFullPathName().toRawUTF8());
          },
          "MySynth.vst3/Contents/Current is not the link it should be." },
        { "a pipe for a file", [] (const juce::File& tree)
          {
              const auto file = tree.getChildFile ("MySynth.vst3/Contents/Info.plist");
              file.deleteFile();
              ::mkfifo (file.getFullPathName().toRawUTF8(), 0644);
          },
          "MySynth.vst3/Contents/Info.plist is not what the list says." },
        { "a folder for a file", [] (const juce::File& tree)
          {
              const auto file = tree.getChildFile ("MySynth.vst3/Contents/Info.plist");
              file.deleteFile();
              file.createDirectory();
          },
          "MySynth.vst3/Contents/Info.plist is not what the list says." },
        { "resource forks folded away", [] (const juce::File& tree) { tree.getChildFile ("__MACOSX").deleteRecursively(); }, {} },
    };

    SandboxHome sandbox;
    const auto zip = makeZip (sandbox.home().getChildFile ("tree.zip"), {
        "file", "MySynth.vst3/Contents/Info.plist", "<plist/>",
        "link", "MySynth.vst3/Contents/Current", "Info.plist",
        "file", "__MACOSX/MySynth.vst3/Contents/._Info.plist", "fork" });

    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).wasOk());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto tree = sandbox.home().getChildFile ("unzipped");
        tree.deleteRecursively();
        ASSERT_EQ (runTool ({ "unzip", "-q", zip.getFullPathName(), "-d", tree.getFullPathName() }), "");
        c.change (tree);

        const auto result = checkUnpackedTree (tree, checked);

        EXPECT_EQ (result.getErrorMessage(), c.reason.isEmpty() ? juce::String() : "the unpacker's files differ from the package's list: " + c.reason);
    }
}

namespace
{
    /** A package as a download writes it: a new file that grows piece by
        piece, the copier told of each piece as it lands. */
    struct ArrivingPackage
    {
        ArrivingPackage (const juce::File& zip, const juce::File& folder)
            : bytes ([&] { juce::MemoryBlock data; zip.loadFileAsData (data); return data; }()),
              download (::open (folder.getChildFile ("package.zip").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_TRUNC, 0600)),
              side (folder.getChildFile ("early")),
              early (download.get(), static_cast<juce::int64> (bytes.getSize()), side)
        {
        }

        void arrive()
        {
            constexpr size_t piece = 64 << 10;

            for (size_t at = 0; at < bytes.getSize(); at += piece)
            {
                const auto count = juce::jmin (piece, bytes.getSize() - at);
                ASSERT_EQ (::pwrite (download.get(), static_cast<const char*> (bytes.getData()) + at, count, static_cast<off_t> (at)),
                           static_cast<ssize_t> (count));
                early.grewTo (static_cast<juce::int64> (at + count));
            }
        }

        const juce::MemoryBlock bytes;
        const FileHandle download;
        const juce::File side;
        EarlyUnpack early;
    };
}

// Large stored entries copied out while the package arrives are linked into
// place; the tree is the one the usual unpack writes, modes and all.
TEST (install, entriesCopiedWhileThePackageArrivesUnpackToTheSameTree)
{
    SandboxHome sandbox;
    const auto scratch = sandbox.home();
    const auto content = scratch.getChildFile ("content");
    const auto resources = content.getChildFile ("MySynth.vst3/Contents/Resources");
    resources.createDirectory();
    writeRandomBytes (resources.getChildFile ("samples.bin"), juce::int64 (3) << 20, 11);
    writeRandomBytes (resources.getChildFile ("impulses.bin"), juce::int64 (1) << 20, 12);
    resources.getChildFile ("presets.txt").replaceWithText (juce::String::repeatedString ("preset = 1\n", 20000));
    resources.getChildFile ("tiny.bin").replaceWithText ("tiny");
    content.getChildFile ("MySynth.vst3/Contents/MacOS").createDirectory();
    content.getChildFile ("MySynth.vst3/Contents/MacOS/MySynth").replaceWithText ("binary");
    content.getChildFile ("MySynth.vst3/Contents/MacOS/MySynth").setExecutePermission (true);
    ::chmod (resources.getChildFile ("impulses.bin").getFullPathName().toRawUTF8(), 0755);

    const auto zip = scratch.getChildFile ("tool.zip");
    ASSERT_EQ (runTool ({ "/bin/sh", "-c", "cd \"$1\" && zip -qry -n .bin \"$2\" .", "sh",
                          content.getFullPathName(), zip.getFullPathName() }), "");

    ArrivingPackage package (zip, scratch);
    package.arrive();
    const auto copies = package.early.finish (true);

    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).wasOk());
    const auto files = copiesFor (checked, copies);
    EXPECT_EQ (copies.size(), 2u);
    EXPECT_EQ (std::count_if (files.begin(), files.end(), [] (const EarlyCopy& c) { return c.file != juce::File(); }), 2);

    const auto early = scratch.getChildFile ("with early copies"), usual = scratch.getChildFile ("usual");
    ArchiveUnpacker withCopies (zip, checked, early, files), without (zip, checked, usual);
    const auto result = withCopies.unpack();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_TRUE (without.unpack().wasOk());

    EXPECT_EQ (describe (early), describe (usual));
    EXPECT_EQ (withCopies.fileDigests(), without.fileDigests());
    EXPECT_EQ (describe (early).at ("MySynth.vst3/Contents/Resources/impulses.bin").substr (0, 9), "file 493 ");
    EXPECT_EQ (package.side.getNumberOfChildFiles (juce::File::findFiles), 0);
}

// Copies are used only when the checked archive has the very same entries at
// their places; any difference, or a cut of the package below what was
// read, leaves the unpack to write everything the usual way.
TEST (install, anyDifferenceFromTheCheckedArchiveDiscardsEveryEarlyCopy)
{
    SandboxHome sandbox;
    const auto scratch = sandbox.home();
    const auto zip = makeZip (scratch.getChildFile ("two.zip"), {
        "file", "MySynth.vst3/a.bin", juce::String::repeatedString ("a", 1 << 20),
        "file", "MySynth.vst3/b.bin", juce::String::repeatedString ("b", 1 << 20) });

    ArrivingPackage package (zip, scratch);
    package.arrive();
    const auto copies = package.early.finish (true);
    ASSERT_EQ (copies.size(), 2u);

    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).wasOk());

    const auto changed = [&] (const std::function<void (EarlyCopy&)>& change)
    {
        auto changedCopies = copies;
        change (changedCopies.back());
        return changedCopies;
    };

    const struct { const char* name; std::vector<EarlyCopy> copies; int used; } cases[] {
        { "the same entries", copies, 2 },
        { "one of them", { copies.front() }, 1 },
        { "another checksum", changed ([] (EarlyCopy& c) { c.crc ^= 1; }), 0 },
        { "another size", changed ([] (EarlyCopy& c) { --c.size; }), 0 },
        { "a place where the directory lists no entry", changed ([] (EarlyCopy& c) { c.dataOffset += 1; }), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto files = copiesFor (checked, c.copies);
        EXPECT_EQ (std::count_if (files.begin(), files.end(), [] (const EarlyCopy& copy) { return copy.file != juce::File(); }), c.used);
    }

    // A cut below the bytes already copied: the download writes other bytes there.
    ArrivingPackage cut (zip, sandbox.makeFolder ("cut"));
    cut.arrive();

    for (int waited = 0; waited < 10000 && cut.side.getChildFile ("1").getSize() < (1 << 20); waited += 10)
        juce::Thread::sleep (10);

    juce::Thread::sleep (50);
    cut.early.cutTo (100);
    EXPECT_TRUE (cut.early.finish (true).empty());
}
