#pragma once

#include <juce_core/juce_core.h>

/** A fresh temporary home folder for as long as it lives: HOME and the XDG
    folders point into it, so every path the application forms lands there. */
class SandboxHome
{
public:
    SandboxHome();
    ~SandboxHome();

    const juce::File& home() const { return folder; }

    /** Creates a folder (with its parents) below the home folder. */
    juce::File makeFolder (const juce::String& relativePath) const;

    /** Writes a file (with its parent folders) below the home folder. */
    juce::File writeFile (const juce::String& relativePath, const juce::String& text) const;

private:
    juce::File folder;
    juce::StringPairArray previous;

    JUCE_DECLARE_NON_COPYABLE (SandboxHome)
};

/** Makes a bundle folder with an XML Info.plist, an executable and a link,
    as real bundles have. */
juce::File makeBundle (const juce::File& bundle, const juce::String& version,
                       const juce::String& identifier = "com.quenlor.test");

/** An Info.plist whose dict holds the given XML elements. */
juce::String propertyList (const juce::String& dictContents);
