#include "install/InstalledProducts.h"
#include "install/InstalledState.h"
#include "install/Locations.h"
#include "install/PlacedFiles.h"
#include "install/ProductState.h"
#include "storage/Inventory.h"

namespace
{
    InventoryRecord recordOf (const Product& product, const juce::String& channel)
    {
        InventoryRecord record { product.id, product.name, product.installedVersion, channel,
                                 product.bundleName, product.formerBundles, {} };

        for (const auto& bundle : { Locations::au (product), Locations::vst3 (product), Locations::app (product) })
            if (bundle.isDirectory())
                record.bundles.add (bundle.getFullPathName());

        return record;
    }

    void put (std::vector<InventoryRecord>& records, InventoryRecord record)
    {
        for (auto& existing : records)
        {
            if (existing.id == record.id)
            {
                existing = std::move (record);
                return;
            }
        }

        records.push_back (std::move (record));
    }

    void removeId (std::vector<InventoryRecord>& records, const juce::String& id)
    {
        records.erase (std::remove_if (records.begin(), records.end(),
                                       [&id] (const InventoryRecord& record) { return record.id == id; }),
                       records.end());
    }

    juce::String channelOf (const std::vector<InventoryRecord>& records, const juce::String& id, const juce::String& otherwise)
    {
        for (const auto& record : records)
            if (record.id == id)
                return record.channel;

        return otherwise;
    }

    Product productOf (const InventoryRecord& record)
    {
        Product product;
        product.id = record.id;
        product.name = record.name;
        product.version = record.version;
        product.bundleName = record.bundleName;
        product.formerBundles = record.formerBundles;
        detectInstalledCopy (product);
        return product;
    }
}

namespace InstalledProducts
{
void recordInstall (const Product& product, const juce::String& channel)
{
    auto installed = product;
    detectInstalledCopy (installed);

    Inventory::change ([&] (std::vector<InventoryRecord>& records) { put (records, recordOf (installed, channel)); });
}

void recordUninstall (const Product& product)
{
    Inventory::change ([&] (std::vector<InventoryRecord>& records) { removeId (records, product.id); });
    PlacedFiles::forget (product.id);
}

void rebuildFrom (const juce::Array<Product>& detected, const juce::String& channel)
{
    Inventory::change ([&] (std::vector<InventoryRecord>& records)
    {
        for (const auto& product : detected)
        {
            if (isInstalled (product))
                put (records, recordOf (product, channelOf (records, product.id, channel)));
            else
                removeId (records, product.id);
        }
    });
}

juce::Array<Product> recorded()
{
    juce::Array<Product> products;

    for (const auto& record : Inventory::read().value_or (std::vector<InventoryRecord>()))
        if (const auto product = productOf (record); isInstalled (product))
            products.add (product);

    return products;
}
}
