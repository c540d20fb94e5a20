#include "install/ZipMaker.h"

juce::File makeZip (const juce::File& zip, const juce::StringArray& entries)
{
    juce::StringArray command { "python3", QUENLOR_ZIP_MAKER };

    if (entries[0] == "--zip64")
        command.add (entries[0]);

    command.add (zip.getFullPathName());
    command.addArray (entries, entries[0] == "--zip64" ? 1 : 0);

    juce::ChildProcess maker;
    maker.start (command);
    maker.readAllProcessOutput();
    maker.waitForProcessToFinish (30000);
    return zip;
}
