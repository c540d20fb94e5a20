#include "storage/Inventory.h"
#include "common/FileHandle.h"
#include "storage/AtomicFile.h"
#include "storage/DataFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

bool InventoryRecord::operator== (const InventoryRecord& other) const
{
    return id == other.id && name == other.name && version == other.version && channel == other.channel
        && bundleName == other.bundleName && formerBundles == other.formerBundles && bundles == other.bundles;
}

namespace
{
    juce::var texts (const juce::StringArray& array)
    {
        juce::Array<juce::var> values;

        for (const auto& text : array)
            values.add (text);

        return values;
    }

    juce::StringArray textsOf (const juce::var& value)
    {
        juce::StringArray array;

        if (const auto* values = value.getArray())
            for (const auto& item : *values)
                if (item.isString())
                    array.add (item.toString());

        return array;
    }

    juce::var toVar (const InventoryRecord& record)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", record.id);
        object->setProperty ("name", record.name);
        object->setProperty ("version", record.version);
        object->setProperty ("channel", record.channel);
        object->setProperty ("bundleName", record.bundleName);
        object->setProperty ("formerBundles", texts (record.formerBundles));
        object->setProperty ("bundles", texts (record.bundles));
        return object;
    }

    std::optional<InventoryRecord> recordOf (const juce::var& value)
    {
        if (! value.isObject() || ! value["id"].isString() || value["id"].toString().isEmpty())
            return std::nullopt;

        return InventoryRecord { value["id"].toString(), value["name"].toString(), value["version"].toString(),
                                 value["channel"].toString(), value["bundleName"].toString(),
                                 textsOf (value["formerBundles"]), textsOf (value["bundles"]) };
    }

    std::optional<std::vector<InventoryRecord>> parse (const juce::String& text)
    {
        const auto document = juce::JSON::parse (text);
        const auto* products = document["products"].getArray();

        if (products == nullptr)
            return std::nullopt;

        std::vector<InventoryRecord> records;

        for (const auto& product : *products)
            if (auto record = recordOf (product))
                records.push_back (std::move (*record));

        return records;
    }

    juce::String documentOf (const std::vector<InventoryRecord>& records)
    {
        juce::Array<juce::var> products;

        for (const auto& record : records)
            products.add (toVar (record));

        auto* document = new juce::DynamicObject();
        document->setProperty ("products", products);
        return juce::JSON::toString (juce::var (document)) + "\n";
    }

    // The change is short, a read and a write of a small file: waiting for
    // the other program's change to end is never long.
    FileHandle lockForChange()
    {
        const auto lockFile = Inventory::file().getSiblingFile (Inventory::file().getFileName() + ".lock");
        lockFile.getParentDirectory().createDirectory();
        FileHandle handle (::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));

        while (handle.isOpen() && ::flock (handle.get(), LOCK_EX) != 0)
            if (errno != EINTR)
                return {};

        return handle;
    }
}

namespace Inventory
{
juce::File file()
{
    return DataFolder::current().getChildFile ("installed.json");
}

std::optional<std::vector<InventoryRecord>> read()
{
    if (! file().existsAsFile())
        return std::vector<InventoryRecord>();

    return parse (file().loadFileAsString());
}

bool change (const std::function<void (std::vector<InventoryRecord>&)>& edit)
{
    const auto lock = lockForChange();

    if (! lock.isOpen())
        return false;

    const auto before = read().value_or (std::vector<InventoryRecord>());
    auto records = before;
    edit (records);

    return (records == before && file().existsAsFile()) || replaceFileAtomically (file(), documentOf (records));
}
}
