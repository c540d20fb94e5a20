#include "storage/StoredChannel.h"
#include "storage/DataFolder.h"

namespace
{
    juce::File channelFile()
    {
        return DataFolder::current().getChildFile ("channel");
    }
}

juce::String readChannel()
{
    return DataFolder::readTrimmed (channelFile()) == "beta" ? "beta" : "public";
}

void writeChannel (const juce::String& channel)
{
    if (channel == "beta")
    {
        DataFolder::current().createDirectory();
        channelFile().replaceWithText ("beta\n", false, false, "\n");
    }
    else
    {
        channelFile().deleteFile();
    }
}
