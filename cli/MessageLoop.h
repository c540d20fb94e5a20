#pragma once

#include <functional>

/** The program's work reports back through the message loop, as the window's
    does: this runs the loop on the main thread until the work is done. */
namespace MessageLoop
{
    /** Runs the loop until done() is true. A Ctrl-C calls onInterrupt once and
        the loop goes on; without an onInterrupt, a Ctrl-C ends the wait.
        Returns done(). */
    bool runUntil (const std::function<bool()>& done, const std::function<void()>& onInterrupt = {});
}
