#include "look/ButtonStyle.h"

namespace
{
const juce::Identifier styleKey { "style" };
}

void setButtonStyle (juce::Button& button, const char* name)
{
    button.getProperties().set (styleKey, juce::String (name != nullptr ? name : ""));
    button.repaint();
}

bool isPrimary (const juce::Button& button)
{
    return button.getProperties()[styleKey].toString() == "primary";
}
