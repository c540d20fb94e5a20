#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace refserver
{
    /** Lowercase hexadecimal. */
    std::string toHex (const unsigned char* bytes, std::size_t count);

    /** count bytes from the system's secure random source, in hexadecimal. */
    std::string randomHex (std::size_t count);

    /** A string of decimal digits, each drawn uniformly from the secure random source. */
    std::string randomDigits (int count);

    /** SHA-256 of a file, read in chunks. Returns false when it can't be read. */
    bool sha256OfFile (const std::filesystem::path& file, std::string& hex, std::uint64_t& size);

    /** A salted, deliberately slow password hash (PBKDF2-HMAC-SHA256). */
    struct PasswordHash
    {
        std::string salt;
        int iterations = 0;
        std::string hash;

        static PasswordHash make (const std::string& password);
        bool matches (const std::string& password) const;
    };

    /** Compares without leaking where the first difference is. */
    bool sameSecret (const std::string& a, const std::string& b);
}
