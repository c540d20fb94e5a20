#include "platform/Foreground.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform
{
void bringToFront()
{
    juce::Process::makeForegroundProcess();
}
}
