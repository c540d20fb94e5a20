#include "platform/BundleCopy.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    /** Each entry below a folder as "PATH MODE" and, for a link, where it
        points, for a file, its text. */
    juce::StringArray describe (const juce::File& folder)
    {
        juce::StringArray lines;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto file = entry.getFile();
            struct stat info {};
            ::lstat (file.getFullPathName().toRawUTF8(), &info);
            auto line = file.getRelativePathFrom (folder) + " " + juce::String::formatted ("%o", static_cast<unsigned> (info.st_mode));

            if (file.isSymbolicLink())
                line << " -> " << file.getNativeLinkedTarget();
            else if (file.existsAsFile())
                line << " " << file.loadFileAsString();

            lines.add (line);
        }

        lines.sort (false);
        return lines;
    }
}

TEST (platform, aBundleCopyKeepsFoldersModesAndLinks)
{
    SandboxHome sandbox;
    const auto bundle = makeBundle (sandbox.home().getChildFile ("from/My Synth.vst3"), "1.0");
    bundle.getChildFile ("Contents/Resources/Empty").createDirectory();
    const auto readOnly = sandbox.writeFile ("from/My Synth.vst3/Contents/Resources/fixed.txt", "fixed");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
    ::symlink ("../../../elsewhere", bundle.getChildFile ("Contents/Resources/outside").getFullPathName().toRawUTF8());

    const auto copy = sandbox.home().getChildFile ("to/My Synth.vst3");
    copy.getParentDirectory().createDirectory();

    ASSERT_TRUE (Platform::copyBundle (bundle, copy));
    EXPECT_EQ (describe (copy), describe (bundle));
    EXPECT_EQ (describe (copy).size(), 9);

    // Nothing is copied over what is already there.
    EXPECT_FALSE (Platform::copyBundle (bundle, copy));
    EXPECT_EQ (describe (copy), describe (bundle));
}
