#pragma once

namespace Platform
{
    /** Brings the application and its windows in front of other applications. */
    void bringToFront();
}
