#include "Accounts.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace refserver
{
Accounts::Accounts (std::filesystem::path f) : file (std::move (f)) {}

bool Accounts::load (std::string& error)
{
    std::ifstream in (file);

    if (! in)
        return true;

    const auto parsed = nlohmann::json::parse (in, nullptr, false);

    if (! parsed.is_array())
    {
        error = file.string() + " is not a list of accounts";
        return false;
    }

    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& entry : parsed)
    {
        if (! entry.is_object())
            continue;

        PasswordHash hash;
        hash.salt = entry.value ("salt", "");
        hash.iterations = entry.value ("iterations", 0);
        hash.hash = entry.value ("hash", "");
        hashes[entry.value ("email", "")] = hash;
    }

    return true;
}

bool Accounts::setPassword (const std::string& email, const std::string& password, std::string& error)
{
    const auto hash = PasswordHash::make (password);
    const std::lock_guard<std::mutex> guard (lock);
    hashes[email] = hash;
    return save (error);
}

bool Accounts::contains (const std::string& email) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return hashes.count (email) > 0;
}

bool Accounts::checkPassword (const std::string& email, const std::string& password) const
{
    PasswordHash hash;

    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = hashes.find (email);

        if (found == hashes.end())
            return false;

        hash = found->second;
    }

    return hash.matches (password);
}

bool Accounts::save (std::string& error) const
{
    auto list = nlohmann::json::array();

    for (const auto& [email, hash] : hashes)
        list.push_back ({ { "email", email }, { "salt", hash.salt }, { "iterations", hash.iterations }, { "hash", hash.hash } });

    const auto temporary = std::filesystem::path (file).concat (".new");

    {
        std::ofstream out (temporary, std::ios::trunc);
        out << list.dump (2) << '\n';

        if (! out.flush())
        {
            error = "couldn't write " + temporary.string();
            return false;
        }
    }

    std::error_code failure;
    std::filesystem::rename (temporary, file, failure);

    if (failure)
        error = "couldn't replace " + file.string() + ": " + failure.message();

    return ! failure;
}
}
