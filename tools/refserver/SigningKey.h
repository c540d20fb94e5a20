#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace refserver
{
    /** The maker's Ed25519 catalog key, kept as a PEM (PKCS #8) file, the
        form that `openssl genpkey -algorithm ed25519` writes too. */
    class SigningKey final
    {
    public:
        /** Reads the key file; on failure returns null and says why in error. */
        static std::unique_ptr<SigningKey> load (const std::filesystem::path& file, std::string& error);

        /** Reads the key file, first creating it with a new key (readable by
            its owner only) when there is none. */
        static std::unique_ptr<SigningKey> loadOrCreate (const std::filesystem::path& file, std::string& error);

        ~SigningKey();

        /** The 32-byte public key as 64 lowercase hexadecimal characters. */
        std::string publicKeyHex() const;

        /** The 64-byte signature of exactly these bytes, as 128 lowercase hexadecimal characters. */
        std::string signHex (const std::string& bytes) const;

    private:
        explicit SigningKey (EVP_PKEY* key);
        EVP_PKEY* key;
    };

    /** The catalog envelope: the signed text embedded as a JSON string, and its signature. */
    std::string makeEnvelope (const std::string& catalogText, const std::string& signatureHex);
}
