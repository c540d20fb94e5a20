#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tall picture of titled panels, one under the other, each drawn by a
    function of its own, for looking at the design outside the window. */
class LookSheet final
{
public:
    /** Draws one panel's content into the given area. */
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;

    void addPanel (const juce::String& title, int height, Painter painter);

    /** Renders every panel at the given logical width; writes a PNG. */
    bool writePng (const juce::File& file, int width) const;

    juce::Image render (int width) const;

private:
    struct Panel
    {
        juce::String title;
        int height;
        Painter painter;
    };

    std::vector<Panel> panels;
};

/** Paints a component with its children at the given bounds, as its window would. */
void paintComponentAt (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> bounds);
