#pragma once

#include "SigningKey.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace refserver
{
    /** Ways to spoil a catalog on purpose, for tests of the client's checks. */
    struct CatalogSpoilers
    {
        bool otherChannel = false;
        bool badSignature = false;
        std::string minManager;
        bool withoutManagerUrl = false;
    };

    /** The shop's signed catalogs, made from the maker's sources in
        products/CHANNEL.json and the packages in products/files: each
        package's fingerprint and size are filled in before signing. */
    class ShopCatalog final
    {
    public:
        ShopCatalog (std::filesystem::path productsFolder, const SigningKey& key);

        /** The envelope for the channel, or nothing when the shop has no such channel. */
        std::optional<std::string> envelope (const std::string& channel, const CatalogSpoilers& spoilers);

        /** The package file of that name, or nothing when the name is not a
            plain file name inside the files folder. */
        std::optional<std::filesystem::path> package (const std::string& name) const;

    private:
        bool fingerprint (const std::filesystem::path& file, std::string& sha256, std::uint64_t& size);

        struct Fingerprint
        {
            std::filesystem::file_time_type modified;
            std::uint64_t size = 0;
            std::string sha256;
        };

        std::filesystem::path folder;
        const SigningKey& key;
        std::map<std::string, Fingerprint> fingerprints;
        std::mutex lock;
    };
}
