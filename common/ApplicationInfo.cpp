#include "common/ApplicationInfo.h"

namespace ApplicationInfo
{
    const juce::String name { "Quenlor Plugins" };
    const juce::String version { QUENLOR_VERSION };
}
