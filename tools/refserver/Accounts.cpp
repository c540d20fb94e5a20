#include "Accounts.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace refserver
{
namespace
{
    using json = nlohmann::json;

    bool readEntry (const json& entry, std::string& email, PasswordHash& hash, std::string& problem)
    {
        if (! entry.is_object())
        {
            problem = "is not an object";
            return false;
        }

        for (const auto* name : { "email", "salt", "hash" })
        {
            if (! entry.contains (name) || ! entry[name].is_string())
            {
                problem = std::string ("needs \"") + name + "\" as a string";
                return false;
            }
        }

        if (! entry.contains ("iterations") || ! entry["iterations"].is_number_integer() || entry["iterations"].get<long long>() < 1
            || entry["iterations"].get<long long>() > 100000000)
        {
            problem = "needs \"iterations\" as a whole number from 1 to 100000000";
            return false;
        }

        email = entry["email"].get<std::string>();
        hash.salt = entry["salt"].get<std::string>();
        hash.iterations = entry["iterations"].get<int>();
        hash.hash = entry["hash"].get<std::string>();
        return true;
    }

    // The file holds password hashes: like the catalog key, it is readable
    // by its owner alone, from the moment it exists.
    bool writePrivately (const std::filesystem::path& file, const std::string& text, std::string& error)
    {
        const auto descriptor = ::open (file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        if (descriptor < 0)
        {
            error = "couldn't create " + file.string() + ": " + std::strerror (errno);
            return false;
        }

        auto written = ::fchmod (descriptor, 0600) == 0;

        for (std::size_t done = 0; written && done < text.size();)
        {
            const auto count = ::write (descriptor, text.data() + done, text.size() - done);
            written = count > 0;
            done += written ? static_cast<std::size_t> (count) : 0;
        }

        if (::close (descriptor) != 0 || ! written)
        {
            error = "couldn't write " + file.string();
            return false;
        }

        return true;
    }
}

Accounts::Accounts (std::filesystem::path f) : file (std::move (f)) {}

bool Accounts::load (std::string& error)
{
    std::ifstream in (file);

    if (! in)
        return true;

    const auto parsed = json::parse (in, nullptr, false);

    if (! parsed.is_array())
    {
        error = file.string() + " is not a list of accounts";
        return false;
    }

    const std::lock_guard<std::mutex> guard (lock);

    for (std::size_t i = 0; i < parsed.size(); ++i)
    {
        std::string email, problem;
        PasswordHash hash;

        if (! readEntry (parsed[i], email, hash, problem))
        {
            error = file.string() + ": account " + std::to_string (i + 1) + " " + problem;
            return false;
        }

        hashes[email] = hash;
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
    auto list = json::array();

    for (const auto& [email, hash] : hashes)
        list.push_back ({ { "email", email }, { "salt", hash.salt }, { "iterations", hash.iterations }, { "hash", hash.hash } });

    const auto temporary = std::filesystem::path (file).concat (".new");

    if (! writePrivately (temporary, list.dump (2) + "\n", error))
        return false;

    std::error_code failure;
    std::filesystem::rename (temporary, file, failure);

    if (failure)
        error = "couldn't replace " + file.string() + ": " + failure.message();

    return ! failure;
}
}
