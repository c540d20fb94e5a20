#include "platform/KeepAwake.h"
#include "platform/PlatformDetail.h"

#include <atomic>

namespace Platform
{
namespace
{
    std::atomic<int> holds { 0 };
}

KeepAwake::KeepAwake (const juce::String& reason) : hold (detail::holdSystemAwake (reason))
{
    ++holds;
}

KeepAwake::~KeepAwake()
{
    hold.reset();
    --holds;
}

int KeepAwake::heldNow()
{
    return holds.load();
}
}
