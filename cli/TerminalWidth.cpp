#include "cli/TerminalWidth.h"

#include <sys/ioctl.h>

int terminalColumns (int fileDescriptor)
{
    winsize size {};

    if (::ioctl (fileDescriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;

    return 80;
}
