#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace refserver
{
namespace
{
    constexpr int passwordIterations = 210000;

    std::vector<unsigned char> randomBytes (std::size_t count)
    {
        std::vector<unsigned char> bytes (count);

        if (RAND_bytes (bytes.data(), static_cast<int> (count)) != 1)
            throw std::runtime_error ("no secure random source");

        return bytes;
    }

    bool fromHex (const std::string& hex, std::vector<unsigned char>& out)
    {
        if (hex.size() % 2 != 0)
            return false;

        out.clear();

        for (std::size_t i = 0; i < hex.size(); i += 2)
        {
            unsigned value = 0;

            for (auto c : hex.substr (i, 2))
            {
                value *= 16;

                if (c >= '0' && c <= '9')       value += static_cast<unsigned> (c - '0');
                else if (c >= 'a' && c <= 'f')  value += static_cast<unsigned> (c - 'a' + 10);
                else                            return false;
            }

            out.push_back (static_cast<unsigned char> (value));
        }

        return true;
    }

    std::string derive (const std::string& password, const std::string& saltHex, int iterations)
    {
        std::vector<unsigned char> salt;
        unsigned char key[32];

        if (iterations <= 0 || ! fromHex (saltHex, salt)
            || PKCS5_PBKDF2_HMAC (password.data(), static_cast<int> (password.size()),
                                  salt.data(), static_cast<int> (salt.size()),
                                  iterations, EVP_sha256(), sizeof (key), key) != 1)
            return {};

        return toHex (key, sizeof (key));
    }
}

std::string toHex (const unsigned char* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve (count * 2);

    for (std::size_t i = 0; i < count; ++i)
    {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }

    return hex;
}

std::string randomHex (std::size_t count)
{
    const auto bytes = randomBytes (count);
    return toHex (bytes.data(), bytes.size());
}

std::string randomDigits (int count)
{
    std::string digits;

    while (static_cast<int> (digits.size()) < count)
    {
        // Bytes of 250 and above would make the low digits more likely.
        for (auto byte : randomBytes (static_cast<std::size_t> (count)))
            if (byte < 250 && static_cast<int> (digits.size()) < count)
                digits += static_cast<char> ('0' + byte % 10);
    }

    return digits;
}

bool sha256OfFile (const std::filesystem::path& file, std::string& hex, std::uint64_t& size)
{
    std::ifstream in (file, std::ios::binary);

    if (! in)
        return false;

    std::unique_ptr<EVP_MD_CTX, void (*) (EVP_MD_CTX*)> context (EVP_MD_CTX_new(), EVP_MD_CTX_free);

    if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1)
        return false;

    std::vector<char> buffer (1 << 16);
    size = 0;

    while (in)
    {
        in.read (buffer.data(), static_cast<std::streamsize> (buffer.size()));
        const auto got = static_cast<std::size_t> (in.gcount());
        EVP_DigestUpdate (context.get(), buffer.data(), got);
        size += got;
    }

    if (in.bad())
        return false;

    unsigned char digest[32];
    unsigned length = 0;
    EVP_DigestFinal_ex (context.get(), digest, &length);
    hex = toHex (digest, length);
    return true;
}

PasswordHash PasswordHash::make (const std::string& password)
{
    PasswordHash made;
    made.salt = randomHex (16);
    made.iterations = passwordIterations;
    made.hash = derive (password, made.salt, made.iterations);
    return made;
}

bool PasswordHash::matches (const std::string& password) const
{
    const auto candidate = derive (password, salt, iterations);
    return ! candidate.empty() && sameSecret (candidate, hash);
}

bool sameSecret (const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp (a.data(), b.data(), a.size()) == 0;
}
}
