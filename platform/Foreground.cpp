#include "platform/Foreground.h"
#include "platform/PlatformDetail.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform
{
// A window left minimised stays in the Dock however active the application
// is, so each one is brought back as well as raised.
void bringToFront()
{
    detail::activateApplication();

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window == nullptr || ! window->isVisible())
            continue;

        if (auto* peer = window->getPeer(); peer != nullptr && peer->isMinimised())
            peer->setMinimised (false);

        window->toFront (true);
    }
}
}
