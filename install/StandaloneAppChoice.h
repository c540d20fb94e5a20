#pragma once

#include "install/InstallJob.h"

#include <optional>

/** Whether an install of the product places its standalone app. An update
    keeps the formats that are installed, and adds the app when the user
    asks for it where it is missing. A first install places the app when
    the user asked for it, and otherwise (the choice left at its default)
    places it only when the package holds one. */
InstallJob::StandaloneApp standaloneAppFor (const Product& product, std::optional<bool> chosenByUser);

/** True when the product is installed without its standalone app, under
    its current name, and the user asks for the app: an install of the same
    version then adds it. */
bool addsMissingApp (const Product& product, std::optional<bool> chosenByUser);
