#pragma once

#include "LookSheet.h"

/** The look's own panels: brand, text styles, buttons, check box, pills,
    icon buttons, scroll bars, pop-up menu and tooltip. */
void addLookPanels (LookSheet& sheet);
