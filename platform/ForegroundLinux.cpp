#include "platform/Foreground.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform
{
// The framework has no foreground call on Linux; raising our own top-level
// windows is what the user sees of it there.
void bringToFront()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
            window->toFront (true);
}
}
