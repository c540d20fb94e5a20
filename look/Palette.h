#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours the window and its rows share. Tints (the beta badge, the
    avatar, the code panel) are these colours at a lower alpha. */
namespace Palette
{
    const juce::Colour accent   { 0xfff2a93b };
    const juce::Colour text     { 0xffeef0f3 };
    const juce::Colour muted    { 0xffa3a9b5 };
    const juce::Colour faint    { 0xff8a909c };
    const juce::Colour good     { 0xff7fc793 };
    const juce::Colour error    { 0xffff6b4a };
    const juce::Colour line     { 0xff262a33 };
    const juce::Colour outline  { 0xff3a3f4a };
    const juce::Colour deep     { 0xff0b0c0f };
}
