#pragma once

#include "Crypto.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace refserver
{
    /** The store's accounts, kept in a small JSON file: each e-mail address
        with a salted, slow hash of its password, never the password. */
    class Accounts final
    {
    public:
        explicit Accounts (std::filesystem::path file);

        /** Reads the file; a missing file means no accounts yet. */
        bool load (std::string& error);

        /** Adds the account or gives it a new password, and saves the file. */
        bool setPassword (const std::string& email, const std::string& password, std::string& error);

        bool contains (const std::string& email) const;

        /** True only for a known e-mail address with the right password. */
        bool checkPassword (const std::string& email, const std::string& password) const;

    private:
        bool save (std::string& error) const;

        std::filesystem::path file;
        std::map<std::string, PasswordHash> hashes;
        mutable std::mutex lock;
    };
}
