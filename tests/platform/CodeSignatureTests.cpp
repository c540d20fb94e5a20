#include "platform/CodeSignature.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace
{
    bool run (const juce::StringArray& command)
    {
        juce::ChildProcess tool;
        return tool.start (command) && tool.waitForProcessToFinish (60000) && tool.getExitCode() == 0;
    }

    /** A bundle whose executable is a copy of a real program, with one resource. */
    juce::File makeProgramBundle (const juce::File& bundle)
    {
        const auto contents = bundle.getChildFile ("Contents");
        contents.getChildFile ("MacOS").createDirectory();
        contents.getChildFile ("Info.plist").replaceWithText (propertyList (
            "<key>CFBundleExecutable</key><string>Signed</string>"
            "<key>CFBundleIdentifier</key><string>com.quenlor.signed</string>"
            "<key>CFBundlePackageType</key><string>BNDL</string>"));
        juce::File ("/usr/bin/true").copyFileTo (contents.getChildFile ("MacOS/Signed"));
        contents.getChildFile ("MacOS/Signed").setExecutePermission (true);
        contents.getChildFile ("Resources").createDirectory();
        contents.getChildFile ("Resources/sound.txt").replaceWithText ("as signed");
        return bundle;
    }
}

// Runs where the system signs code: a signed bundle holds until a file it
// covers changes.
TEST (platform, theSystemsCodeSignatureCheckFindsAChangedFile)
{
    const juce::File codesign ("/usr/bin/codesign");

    if (! codesign.existsAsFile())
        GTEST_SKIP() << "this system signs no code";

    SandboxHome sandbox;
    const auto bundle = makeProgramBundle (sandbox.home().getChildFile ("Signed.bundle"));
    ASSERT_TRUE (run ({ codesign.getFullPathName(), "--force", "--sign", "-", bundle.getFullPathName() }));
    EXPECT_TRUE (Platform::codeSignatureHolds (bundle)) << "signed";

    bundle.getChildFile ("Contents/Resources/sound.txt").replaceWithText ("changed");
    EXPECT_FALSE (Platform::codeSignatureHolds (bundle)) << "changed after signing";
}
