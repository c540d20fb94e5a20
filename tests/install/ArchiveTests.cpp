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
}

TEST (install, archivesThatWouldWriteOutsideTheirFolderAreRefused)
{
    const struct { const char* name; juce::StringArray entries; juce::String reason; } cases[] {
        { "absolute path", { "file", "/tmp/evil", "x" }, "an entry points outside the package (/tmp/evil)." },
        { "climbing name", { "file", "MySynth.vst3/../../evil", "x" }, "an entry points outside the package (MySynth.vst3/../../evil)." },
        { "backslash climb", { "file", "..\\evil", "x" }, "an entry points outside the package (..\\evil)." },
        { "absolute link", { "link", "MySynth.vst3/Contents/home", "/root" }, "a link points outside the package (MySynth.vst3/Contents/home)." },
        { "climbing link", { "link", "MySynth.vst3/up", "../.." }, "a link points outside the package (MySynth.vst3/up)." },
        { "link through link", { "link", "here", ".", "link", "away", "here/.." }, "a link points outside the package (away)." },
        { "written through link", { "link", "lib", "MySynth.vst3", "file", "lib/Contents/x", "x" },
          "an entry is written through a link (lib/Contents/x)." },
        { "through link in other case", { "link", "Lib", "MySynth.vst3", "file", "lib/x", "x" },
          "an entry is written through a link (lib/x)." },
        { "absurd size", { "huge", "MySynth.vst3/Contents/Resources/samples", "4000000000" },
          "it would unpack to 3.7 GB from " },
    };

    SandboxHome sandbox;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto zip = makeZip (sandbox.home().getChildFile ("hostile.zip"), with (bundles(), c.entries));
        const auto result = checkArchive (zip);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith (c.reason)) << result.getErrorMessage();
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
    const struct { const char* name; juce::StringArray entries; juce::String reason; } cases[] {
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

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto zip = makeZip (sandbox.home().getChildFile ("links.zip"), with (bundles(), c.entries));
        const auto result = checkArchive (zip);

        EXPECT_EQ (result.getErrorMessage(), c.reason);
    }
}

TEST (install, aHostileOrBrokenPackageFailsToUnpackAndChangesNothing)
{
    const struct { const char* name; juce::StringArray entries; juce::String expectedStart; } cases[] {
        { "climbing link", { "link", "MySynth.vst3/Contents/up", "../../../../../.." },
          "Couldn't unpack the download: a link points outside the package (MySynth.vst3/Contents/up)." },
        { "written through link", { "link", "MySynth.app", "../../..", "file", "MySynth.app/evil", "x" },
          "Couldn't unpack the download: a link points outside the package (MySynth.app)." },
        { "bad checksum", { "badcrc", "MySynth.app/Contents/Info.plist", "<plist/>" },
          "Couldn't unpack the download: the archive is damaged." },
        { "many bad checksums", { "badcrc", "MySynth.app/Contents/a", "a", "badcrc", "MySynth.app/Contents/b", "b",
                                  "badcrc", "MySynth.app/Contents/c", "c", "badcrc", "MySynth.app/Contents/d", "d",
                                  "badcrc", "MySynth.app/Contents/e", "e", "badcrc", "MySynth.app/Contents/f", "f" },
          "Couldn't unpack the download: the archive is damaged." },
        // Resource forks go to the system's own unpacker, whose words are passed on.
        { "bad checksum beside resource forks", { "file", "__MACOSX/MySynth.app/Contents/._Info.plist", "x",
                                                  "badcrc", "MySynth.app/Contents/Info.plist", "<plist/>" },
          "Couldn't unpack the download: /" },
        { "bad checksum beside a resource fork", { "file", "MySynth.app/Contents/._Info.plist", "x",
                                                   "badcrc", "MySynth.app/Contents/Info.plist", "<plist/>" },
          "Couldn't unpack the download: /" },
        { "bomb that claims one byte", { "bomb", "MySynth.vst3/Contents/Resources/samples", "100000000" },
          "Couldn't unpack the download: it unpacks to more than it says it holds." },
        { "name that is not UTF-8", { "bytes", juce::String::fromUTF8 ("MySynth.vst3/Contents/Caf\xc3\xa9"), "x" },
          "Couldn't unpack the download: the archive is damaged." },
        { "\"..\" spelt in overlong UTF-8", { "bytes", juce::String::fromUTF8 ("\xc3\x80\xc2\xae\xc3\x80\xc2\xae/evil"), "x" },
          "Couldn't unpack the download: the archive is damaged." },
        { "name cut short by an overlong zero", { "bytes", juce::String::fromUTF8 ("MySynth.vst3/x\xc3\x80\xc2\x80/../../../evil"), "x" },
          "Couldn't unpack the download: the archive is damaged." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SandboxHome sandbox;
        PackageServer server;
        const auto zip = makeZip (sandbox.home().getChildFile ("MySynth.zip"), with (bundles(), c.entries));

        Product product;
        product.id = "mysynth";
        product.name = "My Synth";
        product.bundleName = "MySynth";
        product.version = "1.0";
        product.downloadUrl = server.serve (zip);

        juce::ChildProcess sum;
        sum.start (juce::StringArray { "sha256sum", zip.getFullPathName() });
        product.sha256 = sum.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);

        auto message = std::make_shared<juce::String>();
        {
            InstallJob job (product, true, [] (const juce::String&, double) {},
                            [message] (bool, const juce::String& text) { *message = text.isEmpty() ? "(empty)" : text; });
            job.startThread();

            pumpMessagesUntil ([message] { return message->isNotEmpty(); });
        }

        EXPECT_TRUE (message->startsWith (c.expectedStart)) << *message;
        EXPECT_GT (message->length(), juce::String ("Couldn't unpack the download: ").length());
        EXPECT_LE (juce::StringArray::fromLines (*message).size(), 4) << *message;
        EXPECT_FALSE (Locations::au (product).exists());
        EXPECT_FALSE (Platform::temporaryFolder().getChildFile ("install-mysynth").exists());
        EXPECT_FALSE (sandbox.home().getParentDirectory().getChildFile ("evil").exists());
    }
}
