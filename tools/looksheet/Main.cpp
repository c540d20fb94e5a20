#include "LookPanels.h"
#include "LookSheet.h"

#include "look/ManagerLook.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: quenlor-looksheet OUTPUT.png\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;

    // As in the application: the look is the default before anything is drawn.
    ManagerLook look;
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);

    LookSheet sheet;
    addLookPanels (sheet);

    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    auto written = sheet.writePng (file, 760);

    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);

    if (! written)
    {
        std::cerr << "Couldn't write " << file.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
