#include "install/BundleVersion.h"
#include "install/InstalledState.h"
#include "install/Locations.h"
#include "support/Products.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace
{
    Product detected (Product product)
    {
        detectInstalledCopy (product);
        return product;
    }

    juce::File bundleWithPlist (const SandboxHome& sandbox, const juce::String& plist)
    {
        const auto bundle = sandbox.makeFolder ("Some.vst3");
        sandbox.writeFile ("Some.vst3/Contents/Info.plist", plist);
        return bundle;
    }
}

TEST (install, bundleVersionIsReadFromTheFirstKey)
{
    SandboxHome sandbox;
    const std::pair<juce::String, const char*> cases[] {
        { propertyList ("<key>CFBundleShortVersionString</key><string> 1.4.2 </string>"), "1.4.2" },
        { propertyList ("<key>CFBundleShortVersionString</key><string></string>"), "" },
        { propertyList ("<key>CFBundleShortVersionString</key><real>2.5</real>"), "2.5" },
        { propertyList ("<key>CFBundleShortVersionString</key>"), "?" },
        { propertyList ("<key>CFBundleVersion</key><string>9</string>"), "?" },
        { "bplist00 binary", "?" },
        { "<plist><array/></plist>", "?" },
        // Found by fuzzing: the parser would loop for ever on these.
        { "<p><?" "?>s", "?" },
        { propertyList ("<key>CFBundleShortVersionString</key><string>1.0</string><?x?>x"), "?" },
        // Entities of its own: the parser would expand them, and on the second
        // (found by fuzzing) it would loop for ever.
        { "<!DOCTYPE p [<!ENTITY v \"4.5\">]><plist><dict><key>CFBundleShortVersionString</key>"
          "<string>&v;<![CDATA[.2]]></string></dict></plist>", "?" },
        { "<?xml version=\\\\\\\\\\\\\\y\\\\\\\\\\\\\"1.0\"?><!DOCTYPE \x01""<ist [<!ENTITY v \"4.5"
          "\">]><plist><d;ng>&v;<![Cct><key>Cn=\\\\\\\\\\\\\\y\\YPE plist [<!ENTITY v *4.5\">]><pli"
          "st><dict><key>CF)BOCTYPE plist [<!ENTITY v \"4.5\">]><plist><dict>><string>&v;<!F)Bundle"
          "Shor!kersionString</key><string>&v;<![CDATA[.2]]><:string></dict></pli:st>", "?" },
    };

    for (const auto& [plist, expected] : cases)
        EXPECT_EQ (readBundleVersion (bundleWithPlist (sandbox, plist)), expected) << plist;

    EXPECT_EQ (readBundleVersion (sandbox.home().getChildFile ("Missing.vst3")), "?");
}

TEST (install, detectionPrefersTheCurrentName)
{
    SandboxHome sandbox;
    makeBundle (Locations::vst3 (named ("Synth")), "1.0");
    makeBundle (Locations::au (named ("Old")), "0.9");

    const auto product = detected (named ("Synth", { "Old" }));
    EXPECT_EQ (product.installedVersion, "1.0");
    EXPECT_EQ (product.installedFormats, juce::StringArray ({ "VST3" }));
}

TEST (install, detectionLooksAtEveryEarlierName)
{
    SandboxHome sandbox;
    makeBundle (Locations::app (named ("A")), "0.5");
    makeBundle (Locations::au (named ("B")), "0.6");

    const auto product = detected (named ("Synth", { "A", "B" }));
    EXPECT_EQ (product.installedVersion, "0.5");
    EXPECT_EQ (product.installedFormats, juce::StringArray ({ "App", "AU" }));
}

// A bundle name that climbs or names a path of its own is never looked up.
TEST (install, detectionLooksOnlyInsideTheBundleFolders)
{
    SandboxHome sandbox;
    makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Elsewhere.vst3"), "6.6");
    makeBundle (sandbox.home().getChildFile ("Elsewhere.app"), "6.6");

    for (const auto* name : { "../Elsewhere", "../../../Elsewhere", "..", "" })
    {
        SCOPED_TRACE (name);
        const auto product = detected (named (name));
        EXPECT_EQ (product.installedVersion, "");
        EXPECT_TRUE (product.installedFormats.isEmpty());
    }
}

TEST (install, detectionOrderAndEmptyVersions)
{
    SandboxHome sandbox;
    const auto synth = named ("Synth");
    makeBundle (Locations::app (synth), "3.0");
    makeBundle (Locations::vst3 (synth), "2.0");
    sandbox.writeFile ("Library/Audio/Plug-Ins/Components/Synth.component", "not a folder");

    auto product = detected (synth);
    EXPECT_EQ (product.installedVersion, "2.0");
    EXPECT_EQ (product.installedFormats, juce::StringArray ({ "VST3", "App" }));

    Locations::vst3 (synth).getChildFile ("Contents/Info.plist")
        .replaceWithText (propertyList ("<key>CFBundleShortVersionString</key><string/>"));
    EXPECT_EQ (detected (synth).installedVersion, "3.0");

    EXPECT_TRUE (detected (named ("Nothing")).installedVersion.isEmpty());
}

// The framework's conversion of malformed UTF-8 reads past the end of the
// file's bytes; a property list that is not UTF-8 (nor UTF-16 with its mark)
// is unreadable instead.
TEST (install, bundleVersionOfAPropertyListInAnotherEncoding)
{
    SandboxHome sandbox;
    const auto plist = propertyList ("<key>CFBundleShortVersionString</key><string>3.1</string>");
    const auto file = bundleWithPlist (sandbox, plist).getChildFile ("Contents/Info.plist");

    file.replaceWithData (plist.toRawUTF8(), plist.getNumBytesAsUTF8());
    file.appendData ("\xff\xff", 2);
    EXPECT_EQ (readBundleVersion (file.getParentDirectory().getParentDirectory()), "?");

    juce::MemoryOutputStream utf16;
    utf16.writeShort (static_cast<short> (0xfeff));

    for (auto p = plist.getCharPointer(); ! p.isEmpty();)
        utf16.writeShort (static_cast<short> (p.getAndAdvance()));

    file.replaceWithData (utf16.getData(), utf16.getDataSize());
    EXPECT_EQ (readBundleVersion (file.getParentDirectory().getParentDirectory()), "3.1");
}
