#include "platform/PlatformDetail.h"

namespace Platform::detail
{
// Linux has no application to activate apart from its windows, which the
// common part raises.
void activateApplication() {}
}
