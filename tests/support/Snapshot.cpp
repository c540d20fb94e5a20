#include "support/Snapshot.h"

void keepSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (QUENLOR_SNAPSHOT_DIR);
    folder.createDirectory();

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}
