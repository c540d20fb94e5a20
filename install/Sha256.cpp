#include "install/Sha256.h"

#include <openssl/evp.h>

struct Sha256::Context
{
    Context()  { EVP_DigestInit_ex (digest, EVP_sha256(), nullptr); }
    ~Context() { EVP_MD_CTX_free (digest); }

    EVP_MD_CTX* digest = EVP_MD_CTX_new();
};

Sha256::Sha256() : context (std::make_unique<Context>()) {}
Sha256::~Sha256() = default;

void Sha256::add (const void* data, size_t size)
{
    EVP_DigestUpdate (context->digest, data, size);
}

void Sha256::reset()
{
    EVP_DigestInit_ex (context->digest, EVP_sha256(), nullptr);
}

juce::String Sha256::finishAsHex()
{
    unsigned char bytes[EVP_MAX_MD_SIZE] {};
    unsigned int length = 0;
    EVP_DigestFinal_ex (context->digest, bytes, &length);
    return juce::String::toHexString (bytes, static_cast<int> (length), 0);
}
