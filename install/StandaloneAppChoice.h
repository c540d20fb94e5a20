#pragma once

#include "install/InstallJob.h"

#include <optional>

/** Whether an install of the product places its standalone app. An update
    keeps the formats that are installed. A first install places the app
    when the user asked for it, and otherwise (the choice left at its
    default) places it only when the package holds one. */
InstallJob::StandaloneApp standaloneAppFor (const Product& product, std::optional<bool> chosenByUser);
