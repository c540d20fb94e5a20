#include "platform/MessageBoxNumbering.h"

namespace Platform
{
MessageBoxNumbering messageBoxNumbering()
{
    return MessageBoxNumbering::firstIsOne;
}
}
