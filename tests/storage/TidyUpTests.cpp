#include "platform/Platform.h"
#include "storage/DataFolder.h"
#include "storage/TidyUp.h"
#include "support/Sandbox.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
    const juce::String formerFolder = "Library/Application Support/Brask/Rivizu Zuvaruv";
    const juce::String dataFolder = "Library/Application Support/Quenlor/Quenlor Plugins";
    const char* const marker =
        "The old Rivizu Zuvaruv.app was looked for once (see LicenceClient::tidyUpAfterRename).\n";

    struct TidyUpTest : ::testing::Test
    {
        SandboxHome sandbox;
        juce::File systemApplications = sandbox.makeFolder ("system-Applications");

        TidyUpTest()  { Platform::useSystemApplicationsFolderForTesting (systemApplications); }
        ~TidyUpTest() override { Platform::useSystemApplicationsFolderForTesting ({}); }

        juce::File trashed (const juce::String& name) const
        {
            return sandbox.home().getChildFile (".local/share/Trash/files/" + name);
        }
    };
}

TEST_F (TidyUpTest, movesFormerSessionKeepingContentsAndMode)
{
    const auto former = sandbox.writeFile (formerFolder + "/session", "former-token\n");
    ::chmod (former.getFullPathName().toRawUTF8(), 0600);
    sandbox.writeFile (formerFolder + "/channel", "beta\n");

    LicenceClient::tidyUpAfterRename();

    const auto moved = sandbox.home().getChildFile (dataFolder + "/session");
    EXPECT_EQ (moved.loadFileAsString(), "former-token\n");
    struct stat info {};
    ::stat (moved.getFullPathName().toRawUTF8(), &info);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (sandbox.home().getChildFile (dataFolder + "/channel").loadFileAsString(), "beta\n");
    EXPECT_FALSE (DataFolder::former().exists());
    EXPECT_FALSE (DataFolder::formerMaker().exists());
}

TEST_F (TidyUpTest, presentSessionWinsAndFormerFolderStays)
{
    sandbox.writeFile (formerFolder + "/session", "former");
    sandbox.writeFile (dataFolder + "/session", "present");

    LicenceClient::tidyUpAfterRename();

    EXPECT_EQ (DataFolder::former().getChildFile ("session").loadFileAsString(), "former");
    EXPECT_EQ (sessionFile().loadFileAsString(), "present");
}

TEST_F (TidyUpTest, hiddenFileKeepsFormerFolder)
{
    sandbox.writeFile (formerFolder + "/.DS_Store", "x");
    LicenceClient::tidyUpAfterRename();
    EXPECT_TRUE (DataFolder::former().isDirectory());
    EXPECT_TRUE (DataFolder::formerMaker().isDirectory());
}

TEST_F (TidyUpTest, formerMakerFolderWithOtherContentsStays)
{
    sandbox.makeFolder (formerFolder);
    sandbox.writeFile ("Library/Application Support/Brask/Other/file", "x");
    LicenceClient::tidyUpAfterRename();
    EXPECT_FALSE (DataFolder::former().exists());
    EXPECT_TRUE (DataFolder::formerMaker().isDirectory());
}

TEST_F (TidyUpTest, formerApplicationGoesToTheTrashOnce)
{
    QUENLOR_LINUX_ONLY();
    makeBundle (sandbox.home().getChildFile ("Applications/Rivizu Zuvaruv.app"), "1.0", "com.brask.pluginmanager");
    makeBundle (systemApplications.getChildFile ("Rivizu Zuvaruv.app"), "1.0", "com.someone.else");

    LicenceClient::tidyUpAfterRename();

    EXPECT_FALSE (sandbox.home().getChildFile ("Applications/Rivizu Zuvaruv.app").exists());
    EXPECT_TRUE (trashed ("Rivizu Zuvaruv.app").isDirectory());
    const auto info = sandbox.home().getChildFile (".local/share/Trash/info/Rivizu Zuvaruv.app.trashinfo");
    EXPECT_TRUE (info.loadFileAsString().contains ("Path=" + sandbox.home().getFullPathName() + "/Applications/Rivizu%20Zuvaruv.app"));
    EXPECT_TRUE (systemApplications.getChildFile ("Rivizu Zuvaruv.app").isDirectory());

    const auto markerFile = sandbox.home().getChildFile (dataFolder + "/old-app-checked");
    EXPECT_EQ (markerFile.getSize(), 87);
    EXPECT_EQ (markerFile.loadFileAsString(), marker);

    // The search runs once per user: a former application that appears later stays.
    makeBundle (systemApplications.getChildFile ("Rivizu Zuvaruv.app.tmp"), "1.0", "com.brask.pluginmanager");
    systemApplications.getChildFile ("Rivizu Zuvaruv.app").deleteRecursively();
    systemApplications.getChildFile ("Rivizu Zuvaruv.app.tmp").moveFileTo (systemApplications.getChildFile ("Rivizu Zuvaruv.app"));
    LicenceClient::tidyUpAfterRename();
    EXPECT_TRUE (systemApplications.getChildFile ("Rivizu Zuvaruv.app").isDirectory());
}

TEST_F (TidyUpTest, identifierMustFollowItsKeyAsAString)
{
    struct Case { const char* name; juce::String plist; bool trashed; };
    const Case cases[] {
        { "binary", "bplist00\x01\x02", false },
        { "non-string then string",
          propertyList ("<key>CFBundleIdentifier</key><integer>1</integer>"
                        "<key>CFBundleIdentifier</key><string> com.brask.pluginmanager </string>"), true },
        { "only a non-string", propertyList ("<key>CFBundleIdentifier</key><array/>"), false },
        { "key at the end", propertyList ("<key>CFBundleIdentifier</key>"), false },
        { "case differs", propertyList ("<key>CFBundleIdentifier</key><string>com.Brask.pluginmanager</string>"), false },
    };

    for (const auto& c : cases)
    {
        SandboxHome fresh;
        Platform::useSystemApplicationsFolderForTesting (fresh.makeFolder ("system"));
        const auto bundle = fresh.makeFolder ("Applications/Rivizu Zuvaruv.app/Contents");
        bundle.getChildFile ("Info.plist").replaceWithText (c.plist);

        LicenceClient::tidyUpAfterRename();

        EXPECT_EQ (! bundle.exists(), c.trashed) << c.name;
    }
}
