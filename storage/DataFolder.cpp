#include "storage/DataFolder.h"
#include "platform/Platform.h"

namespace DataFolder
{
namespace
{
    juce::File applicationSupport()
    {
        return Platform::libraryFolder().getChildFile ("Application Support");
    }
}

juce::File current()
{
    return applicationSupport().getChildFile ("Quenlor/Quenlor Plugins");
}

juce::File former()
{
    return formerMaker().getChildFile ("Rivizu Zuvaruv");
}

juce::File formerMaker()
{
    return applicationSupport().getChildFile ("Brask");
}

juce::String readTrimmed (const juce::File& file)
{
    return file.loadFileAsString().trim();
}
}

juce::File sessionFile()
{
    return DataFolder::current().getChildFile ("session");
}
