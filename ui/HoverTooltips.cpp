#include "ui/HoverTooltips.h"

HoverTooltips::HoverTooltips (juce::Component& ownerToWatch, int millisecondsBeforeTipAppears)
    : owner (ownerToWatch), delay (millisecondsBeforeTipAppears)
{
    owner.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    owner.removeMouseListener (this);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (&owner, delay);
}

void HoverTooltips::mouseExit (const juce::MouseEvent&)
{
    // Moving from one child to another also leaves a component; the mouse
    // has left the window only if it is over none of it once the move is done.
    juce::WeakReference<HoverTooltips> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr && ! self->owner.isMouseOver (true))
            self->tooltips.reset();
    });
}
