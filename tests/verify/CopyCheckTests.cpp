#include "verify/CopyCheck.h"
#include "verify/BundleContents.h"
#include "install/Locations.h"
#include "install/InstalledState.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String sha256Of (const juce::File& file)
    {
        juce::ChildProcess tool;
        tool.start (juce::StringArray { "sha256sum", file.getFullPathName() });
        return tool.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }

    /** A VST3 bundle as builds lay them out: an executable, resources, and
        a framework with its chain of links. */
    juce::File makeFrameworkBundle (const juce::File& bundle)
    {
        const auto contents = bundle.getChildFile ("Contents");
        const auto framework = contents.getChildFile ("Frameworks/Engine.framework");
        makeBundle (bundle, "1.0");
        framework.getChildFile ("Versions/A/Resources").createDirectory();
        framework.getChildFile ("Versions/A/Engine").replaceWithText ("engine code");
        framework.getChildFile ("Versions/A/Resources/Info.plist").replaceWithText ("<plist/>");
        ::symlink ("A", framework.getChildFile ("Versions/Current").getFullPathName().toRawUTF8());
        ::symlink ("Versions/Current/Engine", framework.getChildFile ("Engine").getFullPathName().toRawUTF8());
        contents.getChildFile ("Resources/presets.txt").replaceWithText (juce::String::repeatedString ("preset\n", 100000));
        return bundle;
    }

    /** The record an install would have kept of the bundle as it is now,
        each digest taken by sha256sum. */
    PlacedBundle recordOf (const juce::File& bundle)
    {
        PlacedBundle placed { bundle.getFullPathName(), {} };

        for (auto [path, file] : bundleContents (bundle))
        {
            if (! file.isLink())
                file.sha256 = sha256Of (bundle.getChildFile (path));

            placed.files.push_back (file);
        }

        return placed;
    }
}

TEST (verify, aCheckNamesEachFileMissingChangedOrAdded)
{
    const struct
    {
        const char* name;
        std::function<void (const juce::File&)> damage;
        juce::StringArray missing, changed, added;
    } cases[] {
        { "untouched", [] (const juce::File&) {}, {}, {}, {} },
        { "a file changed, its size kept",
          [] (const juce::File& b) { b.getChildFile ("Contents/Frameworks/Engine.framework/Versions/A/Engine").replaceWithText ("ENGINE CODE"); },
          {}, { "MySynth.vst3/Contents/Frameworks/Engine.framework/Versions/A/Engine" }, {} },
        { "a file of another size",
          [] (const juce::File& b) { b.getChildFile ("Contents/Resources/presets.txt").appendText ("x"); },
          {}, { "MySynth.vst3/Contents/Resources/presets.txt" }, {} },
        { "a file deleted",
          [] (const juce::File& b) { b.getChildFile ("Contents/Info.plist").deleteFile(); },
          { "MySynth.vst3/Contents/Info.plist" }, {}, {} },
        { "a file added",
          [] (const juce::File& b) { b.getChildFile ("Contents/Resources/extra.txt").replaceWithText ("new"); },
          {}, {}, { "MySynth.vst3/Contents/Resources/extra.txt" } },
        { "the Finder's folder settings left where the user looked",
          [] (const juce::File& b) { b.getChildFile ("Contents/Resources/.DS_Store").replaceWithText ("view"); },
          {}, {}, {} },
        { "a link pointed elsewhere",
          [] (const juce::File& b)
          {
              const auto link = b.getChildFile ("Contents/Frameworks/Engine.framework/Versions/Current");
              link.deleteFile();
              ::symlink ("B", link.getFullPathName().toRawUTF8());
          },
          {}, { "MySynth.vst3/Contents/Frameworks/Engine.framework/Versions/Current" }, {} },
        { "a file turned into a link to an equal one",
          [] (const juce::File& b)
          {
              const auto file = b.getChildFile ("Contents/Resources/presets.txt");
              file.moveFileTo (b.getChildFile ("Contents/Resources/moved.txt"));
              ::symlink ("moved.txt", file.getFullPathName().toRawUTF8());
          },
          {}, { "MySynth.vst3/Contents/Resources/presets.txt" }, { "MySynth.vst3/Contents/Resources/moved.txt" } },
        { "a named pipe added",
          [] (const juce::File& b) { ::mkfifo (b.getChildFile ("Contents/Resources/pipe").getFullPathName().toRawUTF8(), 0644); },
          {}, {}, { "MySynth.vst3/Contents/Resources/pipe" } },
        { "a file turned into a named pipe, which no one writes to",
          [] (const juce::File& b)
          {
              const auto file = b.getChildFile ("Contents/Resources/presets.txt");
              file.deleteFile();
              ::mkfifo (file.getFullPathName().toRawUTF8(), 0644);
          },
          {}, { "MySynth.vst3/Contents/Resources/presets.txt" }, {} },
        { "the whole bundle gone",
          [] (const juce::File& b) { b.deleteRecursively(); },
          { "MySynth.vst3/Contents/Frameworks/Engine.framework/Engine" }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SandboxHome sandbox;
        const auto bundle = makeFrameworkBundle (sandbox.home().getChildFile ("MySynth.vst3"));
        const PlacedFiles placed { "mysynth", "1.0", {}, 0, {}, { recordOf (bundle) } };

        c.damage (bundle);
        const auto result = CopyCheck::full (placed);

        EXPECT_TRUE (result.known);
        EXPECT_EQ (result.changed, c.changed);
        EXPECT_EQ (result.added, c.added);
        EXPECT_EQ (result.isDamaged(), ! (c.missing.isEmpty() && c.changed.isEmpty() && c.added.isEmpty()));

        if (c.missing.size() == 1)
            EXPECT_TRUE (result.missing.contains (c.missing[0])) << result.missing.joinIntoString (", ");
        else
            EXPECT_EQ (result.missing, c.missing);
    }
}

// The quick check at each list rebuild reads nothing: it sees what changes a
// file's presence, size or link, and not a change of contents alone.
TEST (verify, theQuickCheckSeesWhatIsVisibleWithoutReading)
{
    SandboxHome sandbox;
    Product product;
    product.id = "mysynth";
    product.bundleName = "MySynth";
    const auto bundle = makeFrameworkBundle (Locations::vst3 (product));
    detectInstalledCopy (product);

    EXPECT_FALSE (CopyCheck::looksDamaged (product)) << "a product without records is unknown, never damaged";
    EXPECT_FALSE (CopyCheck::fullOfProduct (product).known);

    ASSERT_TRUE ((PlacedFiles { "mysynth", "1.0", "ab", 2, "http://127.0.0.1/p.zip", { recordOf (bundle) } }.write()));
    EXPECT_EQ (PlacedFiles::read ("mysynth")->bundles[0], recordOf (bundle));
    EXPECT_FALSE (CopyCheck::looksDamaged (product));
    EXPECT_TRUE (CopyCheck::fullOfProduct (product).matches());

    bundle.getChildFile ("Contents/Info.plist").replaceWithText (bundle.getChildFile ("Contents/Info.plist").loadFileAsString().toUpperCase());
    EXPECT_FALSE (CopyCheck::looksDamaged (product));
    EXPECT_TRUE (CopyCheck::fullOfProduct (product).isDamaged());

    bundle.getChildFile ("Contents/Resources/presets.txt").appendText ("x");
    EXPECT_TRUE (CopyCheck::looksDamaged (product));

    PlacedFiles::fileFor ("mysynth").replaceWithText ("{ \"format\": 1, \"id\": \"mysynth\", \"bundles\": [ { \"path\": 3 } ] }");
    EXPECT_FALSE (CopyCheck::looksDamaged (product)) << "an unreadable record is no record";
}
