#include "platform/MessageBoxNumbering.h"

namespace Platform
{
// NSAlert answers with the position of the button (first, second, third),
// which JUCE 7 hands on as 0, 1, 2.
MessageBoxNumbering messageBoxNumbering()
{
    return MessageBoxNumbering::position;
}
}
