#include "storage/KnownProducts.h"
#include "storage/AtomicFile.h"
#include "storage/DataFolder.h"

namespace
{
    juce::String documentOf (const KnownProducts::List& list)
    {
        juce::Array<juce::var> ids;

        for (const auto& id : list.ids)
            ids.add (id);

        auto* document = new juce::DynamicObject();
        document->setProperty ("channel", list.channel);
        document->setProperty ("ids", ids);
        return juce::JSON::toString (juce::var (document), true) + "\n";
    }
}

namespace KnownProducts
{
bool List::operator== (const List& other) const
{
    return channel == other.channel && ids == other.ids;
}

juce::File file()
{
    return DataFolder::current().getChildFile ("known-products.json");
}

void remember (const List& list)
{
    // Every catalog load ends here; most find the list as it was.
    if (const auto kept = read(); ! (kept.has_value() && *kept == list))
        replaceFileAtomically (file(), documentOf (list));
}

std::optional<List> read()
{
    const auto document = juce::JSON::parse (file().loadFileAsString());
    const auto* ids = document["ids"].getArray();

    if (ids == nullptr)
        return std::nullopt;

    List list { document["channel"].toString(), {} };

    for (const auto& id : *ids)
        if (id.isString() && id.toString().isNotEmpty())
            list.ids.add (id.toString());

    return list;
}
}
