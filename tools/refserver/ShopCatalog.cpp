#include "ShopCatalog.h"
#include "Crypto.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace refserver
{
namespace
{
    bool isKnownChannel (const std::string& channel)
    {
        return channel == "public" || channel == "beta";
    }

    bool isPlainName (const std::string& name)
    {
        return ! name.empty() && name.front() != '.'
            && name.find_first_of (std::string ("/\\\0", 3)) == std::string::npos;
    }
}

ShopCatalog::ShopCatalog (std::filesystem::path productsFolder, const SigningKey& k)
    : folder (std::move (productsFolder)), key (k)
{
}

std::optional<std::string> ShopCatalog::envelope (const std::string& requested, const CatalogSpoilers& spoilers)
{
    if (! isKnownChannel (requested))
        return std::nullopt;

    const auto channel = spoilers.otherChannel ? (requested == "public" ? "beta" : "public") : requested;
    std::ifstream in (folder / (channel + ".json"));

    if (! in)
        return std::nullopt;

    auto catalog = nlohmann::ordered_json::parse (in, nullptr, false);

    if (! catalog.is_object())
        return std::nullopt;

    catalog["channel"] = channel;

    if (! spoilers.minManager.empty())
        catalog["minManager"] = spoilers.minManager;

    if (spoilers.withoutManagerUrl)
        catalog.erase ("managerUrl");

    if (catalog.contains ("products") && catalog["products"].is_array())
    {
        for (auto& entry : catalog["products"])
        {
            std::string sha256;
            std::uint64_t size = 0;

            if (entry.is_object() && entry.contains ("file") && entry["file"].is_string())
                if (const auto file = package (entry["file"].get<std::string>()); file && fingerprint (*file, sha256, size))
                    entry.update ({ { "sha256", sha256 }, { "size", size } });
        }
    }

    const auto text = catalog.dump();
    return makeEnvelope (text, key.signHex (spoilers.badSignature ? text + " " : text));
}

std::optional<std::filesystem::path> ShopCatalog::package (const std::string& name) const
{
    if (! isPlainName (name))
        return std::nullopt;

    const auto file = folder / "files" / name;
    std::error_code failure;

    if (! std::filesystem::is_regular_file (file, failure))
        return std::nullopt;

    return file;
}

bool ShopCatalog::fingerprint (const std::filesystem::path& file, std::string& sha256, std::uint64_t& size)
{
    std::error_code failure;
    const auto modified = std::filesystem::last_write_time (file, failure);
    const auto length = std::filesystem::file_size (file, failure);

    if (failure)
        return false;

    const std::lock_guard<std::mutex> guard (lock);
    auto& known = fingerprints[file.string()];

    if (known.sha256.empty() || known.modified != modified || known.size != length)
    {
        if (! sha256OfFile (file, known.sha256, known.size))
            return false;

        known.modified = modified;
    }

    sha256 = known.sha256;
    size = known.size;
    return true;
}
}
