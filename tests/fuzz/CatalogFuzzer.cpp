// Feeds arbitrary replies to the reply reader and the catalog check. The first byte picks what the
// rest of the input is:
//   0: the body of a 200 reply (envelope parsing, hexadecimal, signature);
//   1: the body of a refusal (the server's own error text);
//   2: a catalog document, which this fuzzer signs with its own key and
//      wraps in an envelope, so that the channel check, the version gate and
//      the product entries see arbitrary input too.
#include "fuzz/FuzzTarget.h"
#include "catalog/CatalogFetch.h"
#include "server/ReplyText.h"
#include "server/ServerSettings.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace
{
    EVP_PKEY* signingKey = nullptr;

    juce::String sign (const juce::String& text)
    {
        unsigned char signature[64];
        size_t length = sizeof (signature);
        auto* context = EVP_MD_CTX_new();
        EVP_DigestSignInit (context, nullptr, nullptr, nullptr, signingKey);
        EVP_DigestSign (context, signature, &length, reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                        text.getNumBytesAsUTF8());
        EVP_MD_CTX_free (context);
        return juce::String::toHexString (signature, 64, 0);
    }

    juce::String publicKeyHex()
    {
        unsigned char raw[32];
        size_t length = sizeof (raw);
        EVP_PKEY_get_raw_public_key (signingKey, raw, &length);
        return juce::String::toHexString (raw, 32, 0);
    }

    void check (const CatalogResult& result)
    {
        // A failed load never hands over products.
        if (result.error.isNotEmpty() && ! result.products.isEmpty())
            std::abort();

        if (result.managerTooOld && result.error.isEmpty())
            std::abort();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    signingKey = EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519");
    ServerSettings::pointAtTestServer ("http://127.0.0.1:9", "http://127.0.0.1:9/login/", publicKeyHex());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The bytes go through the same reading as a reply's.
    juce::MemoryInputStream reply (data + 1, size - 1, false);
    juce::String text;

    if (! ReplyText::read (reply, text))
        return 0;

    switch (data[0] % 3)
    {
        case 0:  check (checkCatalogBody (200, text, "public")); break;
        case 1:  check (checkCatalogBody (500, text, "public")); break;
        default:
        {
            const auto envelope = "{\"catalog\": " + juce::JSON::toString (text)
                                + ", \"signature\": \"" + sign (text) + "\"}";
            check (checkCatalogBody (200, envelope, "public"));
            break;
        }
    }

    return 0;
}
