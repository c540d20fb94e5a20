#include "cli/Interrupt.h"

#include <atomic>
#include <signal.h>

namespace
{
    // A signal handler may only touch a lock-free atomic.
    std::atomic<bool> interrupted { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    extern "C" void noteInterrupt (int)
    {
        interrupted.store (true);
    }
}

namespace Interrupt
{
void catchCtrlC()
{
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
}

bool requested()
{
    return interrupted.load();
}
}
