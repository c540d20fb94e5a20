#pragma once

/** Ctrl-C: caught, so that the program can stop its work cleanly instead of
    being killed halfway through it. */
namespace Interrupt
{
    /** From now on, SIGINT only sets the flag that requested() reads. */
    void catchCtrlC();

    bool requested();
}
