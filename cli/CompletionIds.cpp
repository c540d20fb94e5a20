#include "cli/CompletionIds.h"
#include "cli/ExitCode.h"
#include "storage/Inventory.h"
#include "storage/KnownProducts.h"

namespace
{
    juce::StringArray installedIds()
    {
        juce::StringArray ids;

        for (const auto& record : Inventory::read().value_or (std::vector<InventoryRecord>()))
            ids.addIfNotAlreadyThere (record.id);

        return ids;
    }

    juce::StringArray catalogIds()
    {
        const auto known = KnownProducts::read();
        return known.has_value() ? known->ids : juce::StringArray();
    }
}

namespace CompletionIds
{
const char* const command = "__complete-ids";

int print (const juce::String& kind, std::ostream& out)
{
    if (kind != "products" && kind != "installed")
        return usageError;

    for (const auto& id : kind == "products" ? catalogIds() : installedIds())
        out << id << "\n";

    return allDone;
}
}
