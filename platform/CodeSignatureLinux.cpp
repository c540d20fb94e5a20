#include "platform/CodeSignature.h"

// Linux has no code signatures: every bundle carries none, and passes.
namespace Platform::detail
{
bool systemCodeSignatureHolds (const juce::File&)
{
    return true;
}
}
