#include "support/Sandbox.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
    const char* const variables[] { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "TMPDIR" };

    void setVariable (const juce::String& name, const juce::String& value)
    {
        if (value.isEmpty())
            ::unsetenv (name.toRawUTF8());
        else
            ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    }
}

SandboxHome::SandboxHome()
{
    folder = makeTemporaryFolder ("/tmp/quenlor-test-XXXXXX");

    for (auto* name : variables)
        previous.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));

    setVariable ("HOME", folder.getFullPathName());
    setVariable ("XDG_DATA_HOME", {});
    setVariable ("XDG_CACHE_HOME", {});
    setVariable ("XDG_CONFIG_HOME", {});
    setVariable ("TMPDIR", folder.getChildFile ("tmp").getFullPathName());
    folder.getChildFile ("tmp").createDirectory();
}

SandboxHome::~SandboxHome()
{
    for (auto* name : variables)
        setVariable (name, previous[name]);

    folder.deleteRecursively (false);
}

juce::File SandboxHome::makeFolder (const juce::String& relativePath) const
{
    const auto made = folder.getChildFile (relativePath);
    made.createDirectory();
    return made;
}

juce::File SandboxHome::writeFile (const juce::String& relativePath, const juce::String& text) const
{
    const auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, "\n");
    return file;
}

juce::String propertyList (const juce::String& dictContents)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" + dictContents + "</dict></plist>\n";
}

juce::File makeBundle (const juce::File& bundle, const juce::String& version, const juce::String& identifier)
{
    const auto contents = bundle.getChildFile ("Contents");
    contents.getChildFile ("MacOS").createDirectory();
    contents.getChildFile ("Info.plist").replaceWithText (propertyList (
        "<key>CFBundleIdentifier</key><string>" + identifier + "</string>"
        "<key>CFBundleShortVersionString</key><string>" + version + "</string>"));

    const auto executable = contents.getChildFile ("MacOS/" + bundle.getFileNameWithoutExtension());
    executable.replaceWithText ("#!/bin/sh\n");
    executable.setExecutePermission (true);
    contents.getChildFile ("Resources").createDirectory();
    ::symlink ("../MacOS", contents.getChildFile ("Resources/current").getFullPathName().toRawUTF8());
    return bundle;
}
