#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The tooltips of one window, shown only while the mouse is over it.

    A juce::TooltipWindow polls the mouse several times a second for as long
    as it exists, and so does the desktop for its global mouse listener. A
    window left open all day would keep waking the process for nothing, so
    the tooltip window is made when the mouse enters the owner (or any of its
    children) and goes when the mouse has left it. */
class HoverTooltips final : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& owner, int millisecondsBeforeTipAppears);
    ~HoverTooltips() override;

    /** The tooltip window while the mouse is over the owner, else null. */
    juce::TooltipWindow* window() const   { return tooltips.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Component& owner;
    const int delay;
    std::unique_ptr<juce::TooltipWindow> tooltips;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HoverTooltips)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverTooltips)
};
