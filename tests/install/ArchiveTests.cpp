#include "install/ArchiveCheck.h"
#include "install/InstallJob.h"
#include "install/Locations.h"
#include "support/MessagePump.h"
#include "install/PackageServer.h"
#include "install/ZipMaker.h"
#include "platform/Platform.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <sys/stat.h>

namespace
{
    juce::StringArray bundles()
    {
        return { "file", "MySynth.component/Contents/Info.plist", "<plist/>",
                 "file", "MySynth.vst3/Contents/Info.plist", "<plist/>" };
    }

    juce::StringArray with (juce::StringArray entries, const juce::StringArray& more)
    {
        entries.addArray (more);
        return entries;
    }

    /** An archive written entry by entry, with its end laid out as named
        (see make_zip.py). */
    juce::StringArray laidOut (const juce::String& layout, const juce::StringArray& entries)
    {
        return with ({ "--layout", layout }, entries);
    }

    // What the system's unpacker is given: the package carries a resource fork.
    const juce::StringArray resourceFork { "file", "MySynth.vst3/Contents/._Info.plist", "x" };

    // Entries that a ZIP64 end record leaves out and the regular one lists.
    const juce::StringArray unlisted { "split", "", "",
                                       "link", "MySynth.vst3/Contents/Outside", "../../../../..",
                                       "file", "MySynth.vst3/Contents/MacOS/MySynth", "x" };

    struct Case
    {
        const char* name;
        juce::StringArray words;
        juce::String reason;
    };

    /** Each case's archive, all written with one run of the maker. */
    std::vector<juce::File> makeArchives (const juce::File& folder, const std::vector<Case>& cases)
    {
        std::vector<ZipRecipe> recipes;

        for (const auto& c : cases)
            recipes.push_back ({ folder.getChildFile ("case-" + juce::String (static_cast<int> (recipes.size())) + ".zip"), c.words });

        makeZips (recipes);

        std::vector<juce::File> archives;

        for (const auto& recipe : recipes)
            archives.push_back (recipe.first);

        return archives;
    }

    // Of a name with more components than any bundle's, or more bytes.
    const auto deepName = "MySynth.vst3/" + juce::String::repeatedString ("d/", 100) + "x";
    const auto longName = "MySynth.vst3/" + juce::String::repeatedString ("n", 900);
}

TEST (install, archivesThatCouldBeReadTwoWaysOrWouldWriteOutsideTheirFolderAreRefused)
{
    const std::vector<Case> cases {
        { "absolute path", with (bundles(), { "file", "/tmp/evil", "x" }), "an entry points outside the package (/tmp/evil)." },
        { "climbing name", with (bundles(), { "file", "MySynth.vst3/../../evil", "x" }), "an entry points outside the package (MySynth.vst3/../../evil)." },
        { "backslash climb", with (bundles(), { "file", "..\\evil", "x" }), "an entry points outside the package (..\\\\evil)." },
        { "absolute link", with (bundles(), { "link", "MySynth.vst3/Contents/home", "/root" }), "a link points outside the package (MySynth.vst3/Contents/home)." },
        { "climbing link", with (bundles(), { "link", "MySynth.vst3/up", "../.." }), "a link points outside the package (MySynth.vst3/up)." },
        { "link through link", with (bundles(), { "link", "here", ".", "link", "away", "here/.." }), "a link points outside the package (away)." },
        { "written through link", with (bundles(), { "link", "lib", "MySynth.vst3", "file", "lib/Contents/x", "x" }),
          "an entry is written through a link (lib/Contents/x)." },
        { "through link in other case", with (bundles(), { "link", "Lib", "MySynth.vst3", "file", "lib/x", "x" }),
          "an entry is written through a link (lib/x)." },
        { "absurd size", with (bundles(), { "huge", "MySynth.vst3/Contents/Resources/samples", "4000000000" }),
          "it would unpack to 3.7 GB from " },

        { "a ZIP64 end record that lists less than the regular one",
          laidOut ("two-end-records", with (bundles(), unlisted)), "the archive is damaged." },
        { "the same, for the system's unpacker",
          laidOut ("two-end-records", with (with (bundles(), resourceFork), unlisted)), "the archive is damaged." },
        { "a count that wrapped past 65,535",
          laidOut ("count-wrap", with (bundles(), { "many", "MySynth.vst3/Contents/Resources/f", "65535" })), "the archive is damaged." },
        { "the same, for the system's unpacker",
          laidOut ("count-wrap", with (with (bundles(), resourceFork), { "many", "MySynth.vst3/Contents/Resources/f", "65534" })),
          "the archive is damaged." },
        { "entries that share their data",
          laidOut ("shared-data", with (bundles(), { "file", "MySynth.vst3/Contents/Resources/a", "data",
                                                     "alias", "MySynth.vst3/Contents/Resources/b", "MySynth.vst3/Contents/Resources/a" })),
          "its entries share their data." },
        { "a name deeper than any bundle's", with (bundles(), { "file", deepName, "x" }),
          "an entry lies too deep (" + deepName.substring (0, 200) + "...)." },
        { "a name longer than any bundle's", with (bundles(), { "file", longName, "x" }),
          "an entry's name is too long (" + longName.substring (0, 200) + "...)." },

        { "names that differ in case", with (bundles(), { "file", "MySynth.vst3/Contents/INFO.plist", "x" }),
          "two entries would be the same file (MySynth.vst3/Contents/Info.plist, MySynth.vst3/Contents/INFO.plist)." },
        { "a composed and a decomposed accent",
          with (bundles(), { "file", juce::String::fromUTF8 ("MySynth.vst3/Caf\xc3\xa9"), "1", "file", juce::String::fromUTF8 ("MySynth.vst3/Cafe\xcc\x81"), "2" }),
          juce::String::fromUTF8 ("two entries would be the same file (MySynth.vst3/Caf\xc3\xa9, MySynth.vst3/Cafe\xcc\x81).") },
        { "case and form together",
          with (bundles(), { "file", juce::String::fromUTF8 ("MySynth.vst3/\xc3\x89t\xc3\xa9"), "1", "file", juce::String::fromUTF8 ("MySynth.vst3/e\xcc\x81T\xc3\x89"), "2" }),
          juce::String::fromUTF8 ("two entries would be the same file (MySynth.vst3/\xc3\x89t\xc3\xa9, MySynth.vst3/e\xcc\x81T\xc3\x89).") },
        { "a sharp s folded fully", with (bundles(), { "file", juce::String::fromUTF8 ("MySynth.vst3/Stra\xc3\x9f" "e"), "1", "file", "MySynth.vst3/STRASSE", "2" }),
          juce::String::fromUTF8 ("two entries would be the same file (MySynth.vst3/Stra\xc3\x9f" "e, MySynth.vst3/STRASSE).") },
        { "a file where a folder is", with (bundles(), { "file", "MySynth.vst3/Contents", "x" }),
          "two entries would be the same file (MySynth.vst3/Contents, MySynth.vst3/Contents/Info.plist)." },
        { "escape codes in a name", with (bundles(), { "file", "MySynth.vst3/\x1b]0;owned\x07\x1b[2J/../../../evil", "x" }),
          "an entry's name holds a control character (MySynth.vst3/\\u001b]0;owned\\u0007\\u001b[2J/../../../evil)." },

        { "a folder listed twice", with (bundles(), { "folder", "MySynth.vst3/Contents/", "", "folder", "MySynth.vst3/contents/", "" }), {} },
        { "names that differ only where case has no meaning", with (bundles(), { "file", juce::String::fromUTF8 ("MySynth.vst3/\xe6\x97\xa5"), "1",
                                                                                  "file", juce::String::fromUTF8 ("MySynth.vst3/\xe6\x9c\x88"), "2" }), {} },
    };

    SandboxHome sandbox;
    const auto archives = makeArchives (sandbox.home(), cases);

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        CheckedArchive checked;
        const auto result = checkArchive (archives[i], checked);

        if (cases[i].reason.isEmpty())
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        else
            EXPECT_TRUE (result.getErrorMessage().startsWith (cases[i].reason)) << result.getErrorMessage();

        EXPECT_EQ (checked.entries.empty(), result.failed());
    }

    EXPECT_TRUE (checkArchive (sandbox.writeFile ("not.zip", "hello")).failed());
}

namespace
{
    /** A framework as macOS lays one out, inside the given bundle. */
    juce::StringArray framework (const juce::String& bundle)
    {
        const auto f = bundle + "/Contents/Frameworks/Engine.framework/";
        return { "file", f + "Versions/A/Engine", "binary",
                 "file", f + "Versions/A/Resources/Info.plist", "<plist/>",
                 "link", f + "Versions/Current", "A",
                 "link", f + "Engine", "Versions/Current/Engine",
                 "link", f + "Resources", "Versions/Current/Resources" };
    }
}

// Links are followed through the package's other links, as the system will
// once it is unpacked: only where they finally lead decides.
TEST (install, linksAreJudgedByWhereTheyFinallyLead)
{
    const auto frameworkLink = juce::String ("MySynth.vst3/Contents/Frameworks/Engine.framework/");
    const std::vector<Case> cases {
        { "links inside a bundle", { "link", "MySynth.vst3/Contents/Resources/current", "../MacOS",
                                     "link", "MySynth.vst3/Contents/Frameworks/Latest", "./A" }, {} },
        { "a framework", framework ("MySynth.vst3"), {} },
        { "a framework reached from a link above it",
          with (framework ("MySynth.vst3"), { "link", "MySynth.vst3/Contents/Engine", "Frameworks/Engine.framework/Engine" }), {} },
        { "a chain that stays inside only as the system follows it",
          { "link", frameworkLink + "Versions/Current", "A/B/C",
            "link", frameworkLink + "Engine", "Versions/Current/../../../../../../../x" }, {} },
        { "a chain that climbs out at its last step",
          { "link", frameworkLink + "Versions/Current", "A",
            "link", frameworkLink + "Engine", "Versions/Current/../../../../../../x" },
          "a link points outside the package (" + frameworkLink + "Engine)." },
        // Only as the Mac finds names is the accented name the link "Dé".
        { "a chain through a link named in another form",
          { "link", juce::String::fromUTF8 ("MySynth.vst3/Contents/D\xc3\xa9"), ".",
            "link", "MySynth.vst3/Contents/Up", juce::String::fromUTF8 ("DE\xcc\x81/../../x") },
          "a link points outside the package (MySynth.vst3/Contents/Up)." },
        { "a chain that leaves its bundle for another",
          { "link", "MySynth.vst3/Contents/Shared", "../../MySynth.component/Contents" },
          "a link points outside the package (MySynth.vst3/Contents/Shared)." },
        { "a cycle", { "link", frameworkLink + "A", "B", "link", frameworkLink + "B", "A/x" },
          "its links go round in a loop (" + frameworkLink + "A)." },
        { "a link to a link that points out", { "link", frameworkLink + "Via", "Out",
                                                "link", frameworkLink + "Out", "../../../../.." },
          "a link points outside the package (" + frameworkLink + "Via)." },
        { "an absolute target", { "link", frameworkLink + "Engine", "/Library/Frameworks/Engine.framework/Engine" },
          "a link points outside the package (" + frameworkLink + "Engine)." },
    };

    SandboxHome sandbox;
    std::vector<Case> withBundles (cases);

    for (auto& c : withBundles)
        c.words = with (bundles(), c.words);

    const auto archives = makeArchives (sandbox.home(), withBundles);

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_EQ (checkArchive (archives[i]).getErrorMessage(), cases[i].reason);
    }
}

// The check asks whether to stop as it reads, so that a cancel of a large
// package takes effect at once.
TEST (install, theCheckStopsWhenAsked)
{
    SandboxHome sandbox;
    const auto zip = makeZip (sandbox.home().getChildFile ("many.zip"),
                              laidOut ("plain", with (bundles(), { "many", "MySynth.vst3/Contents/Resources/f", "20000" })));
    CheckedArchive checked;
    ASSERT_TRUE (checkArchive (zip, checked).wasOk());
    EXPECT_EQ (checked.entries.size(), 20002u);

    auto asked = 0;
    const auto result = checkArchive (zip, checked, [&asked] { return ++asked > 100; });

    EXPECT_EQ (result.getErrorMessage(), "it was stopped.");
    EXPECT_EQ (asked, 101);
    EXPECT_TRUE (checked.entries.empty());
}

namespace
{
    Product mySynth()
    {
        Product product;
        product.id = "mysynth";
        product.name = "My Synth";
        product.bundleName = "MySynth";
        product.version = "1.0";
        return product;
    }

    /** Installs the product from the package, as the window would, and
        gives the message that ends the install. */
    juce::String installFrom (const juce::File& zip)
    {
        PackageServer server;
        auto product = mySynth();
        product.downloadUrl = server.serve (zip);

        juce::ChildProcess sum;
        sum.start (juce::StringArray { "sha256sum", zip.getFullPathName() });
        product.sha256 = sum.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);

        auto message = std::make_shared<juce::String>();
        {
            InstallJob job (product, false, [] (const juce::String&, double) {},
                            [message] (bool, const juce::String& text) { *message = text.isEmpty() ? "(empty)" : text; });
            job.startThread();

            pumpMessagesUntil ([message] { return message->isNotEmpty(); });
        }

        return *message;
    }

    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
    }
}

TEST (install, aHostileOrBrokenPackageFailsToUnpackAndChangesNothing)
{
    const std::vector<Case> cases {
        { "climbing link", with (bundles(), { "link", "MySynth.vst3/Contents/up", "../../../../../.." }),
          "Couldn't unpack the download: a link points outside the package (MySynth.vst3/Contents/up)." },
        { "written through link", with (bundles(), { "link", "MySynth.app", "../../..", "file", "MySynth.app/evil", "x" }),
          "Couldn't unpack the download: a link points outside the package (MySynth.app)." },
        { "bad checksum", with (bundles(), { "badcrc", "MySynth.app/Contents/Info.plist", "<plist/>" }),
          "Couldn't unpack the download: the archive is damaged." },
        { "many bad checksums", with (bundles(), { "badcrc", "MySynth.app/Contents/a", "a", "badcrc", "MySynth.app/Contents/b", "b",
                                                   "badcrc", "MySynth.app/Contents/c", "c", "badcrc", "MySynth.app/Contents/d", "d",
                                                   "badcrc", "MySynth.app/Contents/e", "e", "badcrc", "MySynth.app/Contents/f", "f" }),
          "Couldn't unpack the download: the archive is damaged." },
        // Resource forks go to the system's own unpacker, whose words are passed on.
        { "bad checksum beside resource forks", with (bundles(), { "file", "__MACOSX/MySynth.app/Contents/._Info.plist", "x",
                                                                   "badcrc", "MySynth.app/Contents/Info.plist", "<plist/>" }),
          "Couldn't unpack the download: /" },
        { "bad checksum beside a resource fork", with (bundles(), { "file", "MySynth.app/Contents/._Info.plist", "x",
                                                                    "badcrc", "MySynth.app/Contents/Info.plist", "<plist/>" }),
          "Couldn't unpack the download: /" },
        { "bomb that claims one byte", with (bundles(), { "bomb", "MySynth.vst3/Contents/Resources/samples", "100000000" }),
          "Couldn't unpack the download: it unpacks to more than it says it holds." },
        { "name that is not UTF-8", with (bundles(), { "bytes", juce::String::fromUTF8 ("MySynth.vst3/Contents/Caf\xc3\xa9"), "x" }),
          "Couldn't unpack the download: the archive is damaged." },
        { "\"..\" spelt in overlong UTF-8", with (bundles(), { "bytes", juce::String::fromUTF8 ("\xc3\x80\xc2\xae\xc3\x80\xc2\xae/evil"), "x" }),
          "Couldn't unpack the download: the archive is damaged." },
        { "name cut short by an overlong zero", with (bundles(), { "bytes", juce::String::fromUTF8 ("MySynth.vst3/x\xc3\x80\xc2\x80/../../../evil"), "x" }),
          "Couldn't unpack the download: the archive is damaged." },
        { "end records that disagree", laidOut ("two-end-records", with (bundles(), unlisted)),
          "Couldn't unpack the download: the archive is damaged." },
        { "end records that disagree, beside a resource fork", laidOut ("two-end-records", with (with (bundles(), resourceFork), unlisted)),
          "Couldn't unpack the download: the archive is damaged." },
        { "a count that wrapped", laidOut ("count-wrap", with (bundles(), { "many", "MySynth.vst3/Contents/Resources/f", "65535" })),
          "Couldn't unpack the download: the archive is damaged." },
        { "a count that wrapped, beside a resource fork",
          laidOut ("count-wrap", with (with (bundles(), resourceFork), { "many", "MySynth.vst3/Contents/Resources/f", "65534" })),
          "Couldn't unpack the download: the archive is damaged." },
        // Names that would act on a terminal, or split a line, are refused
        // on both routes before anything is written.
        { "escape codes in a name for the system's unpacker", with (with (bundles(), resourceFork), {
              "badcrc", "MySynth.vst3/Contents/\x1b[2J\x1b]0;Installed\x07", "<plist/>" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/Contents/\\u001b[2J\\u001b]0;Installed\\u0007)." },
        { "a line feed in a name for the system's unpacker", with (with (bundles(), resourceFork), {
              "file", "MySynth.vst3/Contents/a\nAll products intact", "x" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/Contents/a\\nAll products intact)." },
        { "escape codes in a name", with (bundles(), { "file", "MySynth.vst3/\x1b[2J\x1b]0;Installed\x07", "1" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/\\u001b[2J\\u001b]0;Installed\\u0007)." },
        { "a tab in a name", with (bundles(), { "file", "MySynth.vst3/a\tb", "1" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/a\\tb)." },
        { "a line feed in a name", with (bundles(), { "file", "MySynth.vst3/a\nb", "1" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/a\\nb)." },
        { "DEL in a name", with (bundles(), { "file", "MySynth.vst3/a\x7f" "b", "1" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/a\\u007fb)." },
        { "a C1 control sequence introducer in a name", with (bundles(), { "file", juce::String::fromUTF8 ("MySynth.vst3/a\xc2\x9b" "2Jb"), "1" }),
          "Couldn't unpack the download: an entry's name holds a control character (MySynth.vst3/a\\u009b2Jb)." },
    };

    SandboxHome archives;
    const auto zips = makeArchives (archives.home(), cases);

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        SandboxHome sandbox;
        const auto message = installFrom (zips[i]);
        const auto product = mySynth();

        EXPECT_TRUE (message.startsWith (cases[i].reason)) << message;
        EXPECT_GT (message.length(), juce::String ("Couldn't unpack the download: ").length());
        EXPECT_LE (juce::StringArray::fromLines (message).size(), 4) << message;
        EXPECT_FALSE (message.containsChar (0x1b));
        EXPECT_FALSE (Locations::au (product).exists());
        EXPECT_FALSE (Locations::vst3 (product).exists());
        EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-mysynth").exists());
        EXPECT_FALSE (sandbox.home().getParentDirectory().getChildFile ("evil").exists());
    }
}

// A package with resource forks goes to the system's unpacker; what it wrote
// is placed once it matches the check's list, with the check's modes.
TEST (install, aPackageForTheSystemsUnpackerIsPlacedWithSafeModes)
{
    SandboxHome sandbox;
    const auto zip = makeZip (sandbox.home().getChildFile ("MySynth.zip"), with (with (bundles(), resourceFork), {
        "file", "MySynth.vst3/Contents/MacOS/MySynth", "binary", "mode", "MySynth.vst3/Contents/MacOS/MySynth", "777",
        "folder", "MySynth.vst3/Contents/Resources/", "", "mode", "MySynth.vst3/Contents/Resources/", "777",
        "link", "MySynth.vst3/Contents/Current", "MacOS/MySynth" }));

    const auto message = installFrom (zip);
    EXPECT_TRUE (message.startsWith ("Installed version 1.0.")) << message;

    const auto vst3 = Locations::vst3 (mySynth());
    EXPECT_EQ (modeOf (vst3.getChildFile ("Contents/MacOS/MySynth")), 0755);
    EXPECT_EQ (modeOf (vst3.getChildFile ("Contents/Resources")), 0755);
    EXPECT_EQ (modeOf (vst3.getChildFile ("Contents/Info.plist")), 0644);
    EXPECT_TRUE (vst3.getChildFile ("Contents/Current").isSymbolicLink());
    EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-mysynth").exists());
}

// A package of many long names takes a while to check and unpack; a cancel
// meanwhile ends the install at once, and nothing of it is left.
TEST (install, aCancelWhileAPackageIsCheckedOrUnpackedLeavesNothing)
{
    SandboxHome sandbox;
    PackageServer server;
    const auto folder = "MySynth.vst3/Contents/Resources/" + juce::String::repeatedString ("a long folder name/", 35);
    const auto zip = makeZip (sandbox.home().getChildFile ("MySynth.zip"),
                              laidOut ("plain", with (bundles(), { "many", folder + "sample ", "20000" })));

    auto product = mySynth();
    product.downloadUrl = server.serve (zip);
    juce::ChildProcess sum;
    sum.start (juce::StringArray { "sha256sum", zip.getFullPathName() });
    product.sha256 = sum.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);

    auto unpacking = std::make_shared<bool> (false);
    auto message = std::make_shared<juce::String>();
    {
        InstallJob job (product, false, [unpacking] (const juce::String& text, double) { *unpacking = *unpacking || text == "Unpacking..."; },
                        [message] (bool, const juce::String& text) { *message = text; });
        job.startThread();
        pumpMessagesUntil ([unpacking] { return *unpacking; });
    }

    pumpMessagesUntil ([message] { return message->isNotEmpty(); });

    EXPECT_EQ (*message, "Cancelled.");
    EXPECT_FALSE (Locations::vst3 (product).exists());
    EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-mysynth").exists());
}
