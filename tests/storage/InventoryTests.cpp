#include "storage/Inventory.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

TEST (storage, inventoryRecordsSurviveAReadAndSpoiltOnesAreReplaced)
{
    SandboxHome sandbox;
    EXPECT_EQ (Inventory::read(), std::vector<InventoryRecord>()) << "missing: nothing installed";

    const InventoryRecord synth { "synth", juce::String::fromUTF8 ("Synth \xc3\xa9"), "1.2", "beta", "Synth", { "Old" },
                                  { "/a/Synth.vst3", "/a/Synth.component" } };
    ASSERT_TRUE (Inventory::change ([&] (std::vector<InventoryRecord>& records) { records.push_back (synth); }));
    EXPECT_EQ (Inventory::read(), std::vector<InventoryRecord> { synth });
    EXPECT_FALSE (Inventory::file().getSiblingFile ("installed.json.tmp").exists());
    EXPECT_EQ (Inventory::file().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2) << "the file and its lock";

    for (const auto* spoilt : { "{\"products\": ", "[1, 2]", "" })
    {
        Inventory::file().replaceWithText (spoilt);
        EXPECT_FALSE (Inventory::read().has_value()) << spoilt;

        // A change starts again from nothing rather than stopping.
        ASSERT_TRUE (Inventory::change ([&] (std::vector<InventoryRecord>& records) { records.push_back (synth); }));
        EXPECT_EQ (Inventory::read(), std::vector<InventoryRecord> { synth });
    }
}
