#include "SigningKey.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Crypto.h"

namespace refserver
{
namespace
{
    bool writeNewKey (const std::filesystem::path& file, std::string& error)
    {
        std::unique_ptr<EVP_PKEY, void (*) (EVP_PKEY*)> key (EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519"), EVP_PKEY_free);

        if (key == nullptr)
        {
            error = "couldn't make a new key";
            return false;
        }

        // Created with its final mode, so the key is never readable by others.
        const auto descriptor = ::open (file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);

        if (descriptor < 0)
        {
            error = "couldn't create " + file.string() + ": " + std::strerror (errno);
            return false;
        }

        auto* stream = ::fdopen (descriptor, "w");

        if (stream == nullptr)
        {
            ::close (descriptor);
            error = "couldn't write " + file.string();
            return false;
        }

        const auto written = PEM_write_PrivateKey (stream, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;

        if (std::fclose (stream) != 0 || ! written)
        {
            std::filesystem::remove (file);
            error = "couldn't write " + file.string();
            return false;
        }

        return true;
    }
}

SigningKey::SigningKey (EVP_PKEY* k) : key (k) {}

SigningKey::~SigningKey()
{
    EVP_PKEY_free (key);
}

std::unique_ptr<SigningKey> SigningKey::load (const std::filesystem::path& file, std::string& error)
{
    auto* stream = std::fopen (file.c_str(), "r");

    if (stream == nullptr)
    {
        error = "couldn't open " + file.string() + ": " + std::strerror (errno);
        return nullptr;
    }

    auto* key = PEM_read_PrivateKey (stream, nullptr, nullptr, nullptr);
    std::fclose (stream);

    if (key == nullptr || EVP_PKEY_get_base_id (key) != EVP_PKEY_ED25519)
    {
        EVP_PKEY_free (key);
        error = file.string() + " holds no Ed25519 private key";
        return nullptr;
    }

    return std::unique_ptr<SigningKey> (new SigningKey (key));
}

std::unique_ptr<SigningKey> SigningKey::loadOrCreate (const std::filesystem::path& file, std::string& error)
{
    if (! std::filesystem::exists (file) && ! writeNewKey (file, error))
        return nullptr;

    return load (file, error);
}

std::string SigningKey::publicKeyHex() const
{
    unsigned char raw[32];
    std::size_t length = sizeof (raw);

    if (EVP_PKEY_get_raw_public_key (key, raw, &length) != 1)
        return {};

    return toHex (raw, length);
}

std::string SigningKey::signHex (const std::string& bytes) const
{
    std::unique_ptr<EVP_MD_CTX, void (*) (EVP_MD_CTX*)> context (EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    std::size_t length = sizeof (signature);

    if (context == nullptr
        || EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key) != 1
        || EVP_DigestSign (context.get(), signature, &length,
                           reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size()) != 1)
        return {};

    return toHex (signature, length);
}

std::string makeEnvelope (const std::string& catalogText, const std::string& signatureHex)
{
    nlohmann::ordered_json envelope;
    envelope["catalog"] = catalogText;
    envelope["signature"] = signatureHex;
    return envelope.dump();
}
}
