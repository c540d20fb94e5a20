#include "install/ZipMaker.h"

#include <iostream>

void makeZips (const std::vector<ZipRecipe>& recipes)
{
    if (recipes.empty())
        return;

    // One archive a line: its path, then its words, each as the hex of its
    // UTF-8, which no name or content can upset.
    juce::StringArray lines;

    for (const auto& [zip, words] : recipes)
    {
        juce::StringArray fields { zip.getFullPathName() };
        fields.addArray (words);

        for (auto& field : fields)
            field = juce::String::toHexString (field.toRawUTF8(), static_cast<int> (field.getNumBytesAsUTF8()), 0);

        lines.add (fields.joinIntoString (" "));
    }

    const auto listFile = recipes.front().first.getSiblingFile (recipes.front().first.getFileName() + ".list");
    listFile.replaceWithText (lines.joinIntoString ("\n"));

    juce::ChildProcess maker;
    maker.start (juce::StringArray { "python3", QUENLOR_ZIP_MAKER, listFile.getFullPathName() });
    const auto output = maker.readAllProcessOutput();
    maker.waitForProcessToFinish (120000);

    if (output.isNotEmpty())
        std::cerr << "make_zip.py: " << output << std::endl;
    listFile.deleteFile();
}

juce::File makeZip (const juce::File& zip, const juce::StringArray& words)
{
    makeZips ({ { zip, words } });
    return zip;
}
