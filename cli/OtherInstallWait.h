#pragma once

#include "catalog/Product.h"
#include "cli/Console.h"

/** With --wait: while another program (the window, or a second
    quenlor-plugins) installs the product, waits for it to finish, saying so
    once, for at most boundSeconds or until Ctrl-C. Then the product's own
    turn reports whatever is still in the way. True when it waited: what is
    installed must then be read again. */
constexpr int otherInstallWaitSeconds = 600;

bool waitForOtherInstall (const Product& product, int boundSeconds, Console& console);
