#include "install/Locations.h"
#include "platform/NameFolding.h"
#include "platform/Platform.h"

#include <sys/stat.h>

namespace Locations
{
namespace
{
    // One child path rather than two: the list is rebuilt from these paths
    // often, and each step parses the whole path again.
    juce::File bundleIn (const char* folderBelowHome, const Product& product, const char* extension)
    {
        return Platform::homeFolder().getChildFile (juce::String (folderBelowHome) + "/" + product.bundleName + extension);
    }

    bool sameFileOnDisk (const juce::File& a, const juce::File& b)
    {
        struct stat first {}, second {};
        return ::lstat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::lstat (b.getFullPathName().toRawUTF8(), &second) == 0
            && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }

    // An earlier name that the Mac's file system finds as the current one
    // (another case, or another form of an accent) is the current bundle,
    // as is whatever the disk says is the same file.
    bool samePlace (const juce::File& a, const juce::File& b)
    {
        return Platform::sameFoldedName (a.getFullPathName(), b.getFullPathName()) || sameFileOnDisk (a, b);
    }
}

juce::File au (const Product& product)
{
    return bundleIn ("Library/Audio/Plug-Ins/Components", product, ".component");
}

juce::File vst3 (const Product& product)
{
    return bundleIn ("Library/Audio/Plug-Ins/VST3", product, ".vst3");
}

juce::File app (const Product& product)
{
    return bundleIn ("Applications", product, ".app");
}

juce::Array<juce::File> former (const Product& product)
{
    juce::Array<juce::File> found;
    const juce::File current[] { au (product), vst3 (product), app (product) };

    for (const auto& name : product.formerBundles)
    {
        Product earlier;
        earlier.bundleName = name;

        for (const auto& location : { au (earlier), vst3 (earlier), app (earlier) })
        {
            const auto isCurrent = std::any_of (std::begin (current), std::end (current),
                                                [&] (const juce::File& c) { return samePlace (c, location); });

            // A name the catalog repeats is still one bundle, moved once.
            if (location.exists() && ! isCurrent)
                found.addIfNotAlreadyThere (location);
        }
    }

    return found;
}
}
