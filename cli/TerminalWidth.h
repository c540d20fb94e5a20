#pragma once

/** How many columns the terminal on the given file descriptor has now (it
    may change between calls as the window is resized); 80 when it can't tell. */
int terminalColumns (int fileDescriptor);
