#include "install/Locations.h"
#include "support/Products.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

TEST (install, bundlesLiveBelowTheHomeFolder)
{
    SandboxHome sandbox;
    const auto& home = sandbox.home();
    const auto synth = named ("MySynth");

    EXPECT_EQ (Locations::au (synth), home.getChildFile ("Library/Audio/Plug-Ins/Components/MySynth.component"));
    EXPECT_EQ (Locations::vst3 (synth), home.getChildFile ("Library/Audio/Plug-Ins/VST3/MySynth.vst3"));
    EXPECT_EQ (Locations::app (synth), home.getChildFile ("Applications/MySynth.app"));
}

TEST (install, formerListsExistingBundlesUnderEarlierNames)
{
    SandboxHome sandbox;
    const auto product = named ("Synth", { "Old", "Gone", "synth", "Old" });

    makeBundle (Locations::au (named ("Old")), "0.9");
    sandbox.writeFile ("Applications/Old.app", "a plain file counts too");
    makeBundle (Locations::vst3 (named ("synth")), "1.0");

    const auto found = Locations::former (product);

    // "synth" is the current bundle on a file system that ignores case, and
    // a repeated name is one bundle.
    const juce::Array<juce::File> expected { Locations::au (named ("Old")), Locations::app (named ("Old")) };
    EXPECT_EQ (found, expected);
}

// The Mac finds a bundle under any case and either form of an accented
// name: an earlier name that is the current one in another form must not
// send the bundle just installed to the Trash, even where, as here, the
// disk holds the two apart.
TEST (install, anEarlierNameThatIsTheCurrentOneInAnotherFormIsNotFormer)
{
    SandboxHome sandbox;
    const auto composed = juce::String::fromUTF8 ("Caf\xc3\xa9"), decomposed = juce::String::fromUTF8 ("CAFE\xcc\x81");
    const auto product = named (composed, { decomposed, "Older" });

    makeBundle (Locations::vst3 (named (decomposed)), "1.0");
    makeBundle (Locations::au (named ("Older")), "0.9");

    EXPECT_EQ (Locations::former (product), juce::Array<juce::File> { Locations::au (named ("Older")) });
}
