#include "install/PlacedFiles.h"
#include "install/PlainName.h"
#include "storage/AtomicFile.h"
#include "storage/DataFolder.h"

namespace
{
    constexpr int format = 1;

    juce::var toVar (const PlacedFile& file)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", file.path);

        if (file.isLink())
        {
            object->setProperty ("link", file.linkTarget);
        }
        else
        {
            object->setProperty ("size", file.size);
            object->setProperty ("sha256", file.sha256);
        }

        return object;
    }

    juce::var toVar (const PlacedBundle& bundle)
    {
        juce::Array<juce::var> files;

        for (const auto& file : bundle.files)
            files.add (toVar (file));

        auto* object = new juce::DynamicObject();
        object->setProperty ("path", bundle.path);
        object->setProperty ("files", files);
        return object;
    }

    std::optional<PlacedFile> fileOf (const juce::var& value)
    {
        if (! value["path"].isString() || value["path"].toString().isEmpty())
            return std::nullopt;

        if (value["link"].isString() && value["link"].toString().isNotEmpty())
            return PlacedFile { value["path"].toString(), 0, {}, value["link"].toString() };

        const auto digest = value["sha256"].toString();

        if (! (value["size"].isInt() || value["size"].isInt64()) || digest.length() != 64 || ! digest.containsOnly ("0123456789abcdef"))
            return std::nullopt;

        return PlacedFile { value["path"].toString(), static_cast<juce::int64> (value["size"]), digest, {} };
    }

    std::optional<PlacedBundle> bundleOf (const juce::var& value)
    {
        const auto* files = value["files"].getArray();

        if (! value["path"].isString() || ! juce::File::isAbsolutePath (value["path"].toString()) || files == nullptr)
            return std::nullopt;

        PlacedBundle bundle { value["path"].toString(), {} };

        for (const auto& item : *files)
        {
            auto file = fileOf (item);

            if (! file.has_value())
                return std::nullopt;

            bundle.files.push_back (std::move (*file));
        }

        return bundle;
    }

    // A record that cannot be read whole is no record: a part of one would
    // show files as added that the install placed.
    std::optional<PlacedFiles> parse (const juce::String& text)
    {
        const auto document = juce::JSON::parse (text);
        const auto* bundles = document["bundles"].getArray();

        if (static_cast<int> (document["format"]) != format || bundles == nullptr)
            return std::nullopt;

        const auto package = document["package"];
        PlacedFiles placed { document["id"].toString(), document["version"].toString(), package["sha256"].toString(),
                             static_cast<juce::int64> (package["size"]), package["url"].toString(), {}, {} };

        if (package["app"].isBool())
            placed.packageHoldsApp = static_cast<bool> (package["app"]);

        for (const auto& item : *bundles)
        {
            auto bundle = bundleOf (item);

            if (! bundle.has_value())
                return std::nullopt;

            placed.bundles.push_back (std::move (*bundle));
        }

        return placed;
    }
}

bool PlacedFile::operator== (const PlacedFile& other) const
{
    return path == other.path && size == other.size && sha256 == other.sha256 && linkTarget == other.linkTarget;
}

bool PlacedBundle::operator== (const PlacedBundle& other) const
{
    return path == other.path && files == other.files;
}

bool PlacedFiles::operator== (const PlacedFiles& other) const
{
    return id == other.id && version == other.version && packageSha256 == other.packageSha256
        && packageSize == other.packageSize && packageUrl == other.packageUrl && bundles == other.bundles
        && packageHoldsApp == other.packageHoldsApp;
}

juce::File PlacedFiles::fileFor (const juce::String& productId)
{
    return DataFolder::current().getChildFile ("placed").getChildFile (productId + ".json");
}

std::optional<PlacedFiles> PlacedFiles::read (const juce::String& productId)
{
    if (! isPlainName (productId))
        return std::nullopt;

    auto placed = parse (fileFor (productId).loadFileAsString());

    if (! placed.has_value() || placed->id != productId)
        return std::nullopt;

    return placed;
}

bool PlacedFiles::write() const
{
    if (! isPlainName (id))
        return false;

    juce::Array<juce::var> placedBundles;

    for (const auto& bundle : bundles)
        placedBundles.add (toVar (bundle));

    auto* package = new juce::DynamicObject();
    package->setProperty ("sha256", packageSha256);
    package->setProperty ("size", packageSize);
    package->setProperty ("url", packageUrl);

    if (packageHoldsApp.has_value())
        package->setProperty ("app", *packageHoldsApp);

    auto* document = new juce::DynamicObject();
    document->setProperty ("format", format);
    document->setProperty ("id", id);
    document->setProperty ("version", version);
    document->setProperty ("package", juce::var (package));
    document->setProperty ("bundles", placedBundles);
    return replaceFileAtomically (fileFor (id), juce::JSON::toString (juce::var (document), true) + "\n");
}

void PlacedFiles::forget (const juce::String& productId)
{
    if (isPlainName (productId))
        fileFor (productId).deleteFile();
}
