#include "catalog/CatalogSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace
{
    struct KeyFree       { void operator() (EVP_PKEY* key) const      { EVP_PKEY_free (key); } };
    struct ContextFree   { void operator() (EVP_MD_CTX* context) const { EVP_MD_CTX_free (context); } };
}

bool verifyCatalogSignature (const unsigned char* signature, const unsigned char* publicKey,
                             const void* message, std::size_t size)
{
    const std::unique_ptr<EVP_PKEY, KeyFree> key (EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, publicKey, 32));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context (EVP_MD_CTX_new());

    if (key == nullptr || context == nullptr)
        return false;

    // Ed25519 hashes internally, so no digest is named here.
    if (EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;

    return EVP_DigestVerify (context.get(), signature, 64, static_cast<const unsigned char*> (message), size) == 1;
}
