#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quenlor
{

/** The fonts and the wordmark that travel inside the application, parsed once
    per process and shared through juce::SharedResourcePointer<Assets>. */
struct Assets final
{
    Assets();

    juce::Typeface::Ptr displayFace;
    juce::Typeface::Ptr regularFace;
    juce::Typeface::Ptr mediumFace;
    juce::Typeface::Ptr semiBoldFace;
    std::unique_ptr<juce::Drawable> wordmark;

    /** A typeface made from font-file bytes, or the framework's default
        typeface if the bytes do not hold a usable font. */
    static juce::Typeface::Ptr faceFrom (const void* data, size_t size);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Assets)
};

} // namespace Quenlor
