#include "platform/Platform.h"
#include "support/Sandbox.h"
#include "support/SystemOnly.h"

#include <gtest/gtest.h>

TEST (platform, trashKeepsItemsWithUniqueNamesAndTheirOrigin)
{
    QUENLOR_LINUX_ONLY();
    SandboxHome sandbox;
    const auto first = makeBundle (sandbox.home().getChildFile ("a/My Synth.vst3"), "1.0");
    const auto second = makeBundle (sandbox.home().getChildFile ("b/My Synth.vst3"), "2.0");

    ASSERT_TRUE (Platform::moveToTrash (first));
    ASSERT_TRUE (Platform::moveToTrash (second));

    const auto trash = sandbox.home().getChildFile (".local/share/Trash");
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (trash.getChildFile ("files/My Synth.vst3/Contents/Info.plist").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("files/My Synth.vst3 2/Contents/Resources/current").isSymbolicLink());

    const auto info = trash.getChildFile ("info/My Synth.vst3 2.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + sandbox.home().getFullPathName() + "/b/My%20Synth.vst3\nDeletionDate="));
}

TEST (platform, trashHonoursXdgDataHomeAndNeverDeletes)
{
    QUENLOR_LINUX_ONLY();
    SandboxHome sandbox;
    const auto data = sandbox.makeFolder ("data");
    ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);

    const auto file = sandbox.writeFile ("note.txt", "keep me");
    ASSERT_TRUE (Platform::moveToTrash (file));
    EXPECT_EQ (data.getChildFile ("Trash/files/note.txt").loadFileAsString(), "keep me");

    // A Trash that can't be created refuses, and the item stays where it was.
    const auto other = sandbox.writeFile ("other.txt", "still here");
    data.getChildFile ("Trash").deleteRecursively();
    data.getChildFile ("Trash").replaceWithText ("a file where the Trash should be");
    EXPECT_FALSE (Platform::moveToTrash (other));
    EXPECT_EQ (other.loadFileAsString(), "still here");
}

TEST (platform, foldersDeriveFromHome)
{
    SandboxHome sandbox;
    EXPECT_EQ (Platform::libraryFolder(), sandbox.home().getChildFile ("Library"));
    EXPECT_EQ (Platform::userApplicationsFolder(), sandbox.home().getChildFile ("Applications"));
    EXPECT_EQ (Platform::temporaryFolder(), sandbox.home().getChildFile ("Library/Application Support/Quenlor/Quenlor Plugins/Work"));
    EXPECT_EQ (Platform::systemApplicationsFolder(), juce::File ("/Applications"));
}
