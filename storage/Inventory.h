#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

/** One product as the manager last installed it. */
struct InventoryRecord
{
    juce::String id;
    juce::String name;
    juce::String version;
    juce::String channel;
    juce::String bundleName;
    juce::StringArray formerBundles;
    juce::StringArray bundles;   // the full paths of the bundles placed

    bool operator== (const InventoryRecord&) const;
};

/** What the manager has installed, kept in the data folder, so that the
    installed products can be listed and uninstalled without the catalog.
    The window and the program both change it: each change is read, made and
    written back under a lock, and the file is replaced in one step. */
namespace Inventory
{
    juce::File file();

    /** The records, none when the file is missing; nothing when it cannot
        be read as a list of records. */
    std::optional<std::vector<InventoryRecord>> read();

    /** Changes the records under the lock; an unreadable file counts as
        empty and is replaced. False when the result could not be stored. */
    bool change (const std::function<void (std::vector<InventoryRecord>&)>& edit);
}
