#include "catalog/CatalogFetch.h"
#include "catalog/CatalogSignature.h"
#include "server/ServerSettings.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <thread>

namespace
{
    const char* const unreachable = "Couldn't reach the product server. Check your internet connection.";
    const char* const unreadable = "The product list couldn't be read.";
    const char* const unverified = "The product list couldn't be verified (its signature doesn't match), so it was ignored.";
    const char* const wrongCatalog = "The product list isn't the one that was asked for, so it was ignored.";

    /** A key of our own, for catalogs the sample shop doesn't have. */
    class TestSigner final
    {
    public:
        TestSigner() : key (EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519")) {}
        ~TestSigner() { EVP_PKEY_free (key); }

        juce::String publicKey() const
        {
            unsigned char raw[32];
            size_t length = sizeof (raw);
            EVP_PKEY_get_raw_public_key (key, raw, &length);
            return juce::String::toHexString (raw, 32, 0);
        }

        juce::String sign (const juce::String& text) const
        {
            unsigned char signature[64];
            size_t length = sizeof (signature);
            auto* context = EVP_MD_CTX_new();
            EVP_DigestSignInit (context, nullptr, nullptr, nullptr, key);
            EVP_DigestSign (context, signature, &length, reinterpret_cast<const unsigned char*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
            EVP_MD_CTX_free (context);
            return juce::String::toHexString (signature, 64, 0);
        }

        juce::String envelope (const juce::String& catalog, const juce::String& signature) const
        {
            return "{\"catalog\": " + juce::JSON::toString (catalog) + ", \"signature\": " + juce::JSON::toString (signature) + "}";
        }

    private:
        EVP_PKEY* key;
    };

    class catalogFetch : public ReferenceServerTest
    {
    protected:
        /** Serves a catalog signed with the test key, and makes the client trust that key. */
        CatalogResult fetchSigned (const juce::String& catalog, std::function<juce::String (juce::String)> alterSignature = {})
        {
            auto signature = signer.sign (catalog);

            if (alterSignature)
                signature = alterSignature (signature);

            EXPECT_TRUE (reference->setReply (200, signer.envelope (catalog, signature)));
            ServerSettings::pointAtTestServer (reference->url(), reference->loginPrefix(), signer.publicKey());
            return fetchCatalog ("public");
        }

        SandboxHome sandbox;
        TestSigner signer;
    };

    juce::String sha256Of (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        unsigned char digest[32];
        EVP_Digest (data.getData(), data.getSize(), digest, nullptr, EVP_sha256(), nullptr);
        return juce::String::toHexString (digest, 32, 0);
    }
}

TEST_F (catalogFetch, ThePublicSampleCatalogLoads)
{
    const auto result = fetchCatalog ("public");

    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.products.size(), 3);
    EXPECT_EQ (result.products[0].name, "Glass Organ");
    EXPECT_EQ (result.products[0].downloadUrl, reference->url() + "/v1/files/GlassOrgan-2.1.0.zip");
    EXPECT_EQ (result.products[0].sha256, sha256Of (reference->packageFile ("GlassOrgan-2.1.0.zip")));
    EXPECT_EQ (result.products[0].size, reference->packageFile ("GlassOrgan-2.1.0.zip").getSize());
    EXPECT_EQ (result.products[2].formerBundles, juce::StringArray ("EmberDrive"));
    EXPECT_EQ (result.managerLatest, "0.4.2");
    EXPECT_TRUE (result.managerUrl.startsWith ("https://"));
    EXPECT_FALSE (result.managerUpdateAvailable);
    EXPECT_FALSE (result.managerTooOld);
}

TEST_F (catalogFetch, FailuresCarryTheirExactMessages)
{
    struct Case { const char* fault; const char* expected; };
    const Case cases[] {
        { "html-status",        "The product server refused (error 502)." },
        { "error-401-json",     "Your session has ended. Please log in again." },
        { "text-body",          unreadable },
        { "not-json-object",    "The product list couldn't be verified (its signature doesn't match), so it was ignored." },
        { "huge-body",          unreadable },
        { "deep-json",          unreadable },
        { "bad-signature",      unverified },
        { "other-channel",      wrongCatalog },
        { "min-manager",        "Quenlor Plugins needs updating: this is version 0.4.2, and version 9.0 or newer is needed." },
        { "min-manager-no-url", "Quenlor Plugins needs updating: this is version 0.4.2, and version 9.0 or newer is needed."
                                " Please download the latest Quenlor Plugins." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        ASSERT_TRUE (reference->setFault (c.fault));
        const auto result = fetchCatalog ("public");

        EXPECT_EQ (result.error, c.expected);
        EXPECT_TRUE (result.products.isEmpty());
        EXPECT_EQ (result.managerTooOld, juce::String (c.fault).startsWith ("min-manager"));
    }
}

TEST_F (catalogFetch, RefusalsUseTheServersErrorOrTheStatus)
{
    struct Case { int status; const char* body; const char* expected; };
    const Case cases[] {
        { 404, R"({"error": "No such channel"})", "No such channel" },
        { 404, R"({"error": ""})", "The product server refused (error 404)." },
        { 503, "Service unavailable", "The product server refused (error 503)." },
        { 500, R"(["error"])", "The product server refused (error 500)." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        ASSERT_TRUE (reference->setReply (c.status, c.body));
        EXPECT_EQ (fetchCatalog ("public").error, c.expected);
    }
}

TEST_F (catalogFetch, AnUnreachableServer)
{
    ServerSettings::pointAtTestServer ("http://127.0.0.1:1", reference->loginPrefix(), reference->publicKey());
    EXPECT_EQ (fetchCatalog ("public").error, unreachable);
}

TEST_F (catalogFetch, AnotherKeyDoesNotVerify)
{
    ServerSettings::pointAtTestServer (reference->url(), reference->loginPrefix(), signer.publicKey());
    EXPECT_EQ (fetchCatalog ("public").error, unverified);
}

TEST_F (catalogFetch, TheSessionHeaderGoesOnlyWithTheBetaChannel)
{
    const auto session = reference->logIn();
    ASSERT_TRUE (session.isNotEmpty());

    EXPECT_EQ (fetchCatalog ("public", session).error, "");
    EXPECT_FALSE (static_cast<bool> (reference->lastCatalogRequest()["sessionHeader"]));

    const auto beta = fetchCatalog ("beta", session);
    EXPECT_EQ (beta.error, "");
    EXPECT_EQ (beta.products.size(), 4);
    EXPECT_EQ (reference->lastCatalogRequest()["session"].toString(), session);

    // Without a token the header is left out on the way, as an empty one
    // would be; the server refuses in its own words.
    const auto loggedOut = fetchCatalog ("beta", {});
    EXPECT_EQ (loggedOut.error, "Log in to see the beta products.");
    EXPECT_FALSE (static_cast<bool> (reference->lastCatalogRequest()["sessionHeader"]));
    EXPECT_EQ (reference->lastCatalogRequest()["session"].toString(), "");
}

TEST_F (catalogFetch, SignedBytesMustMatchExactly)
{
    const juce::String catalog = R"({"channel": "public", "products": [{"name": "Gl)" + juce::String (juce::CharPointer_UTF8 ("\xc3\xb6")) + R"(ckchen"}]})";

    const auto plain = fetchSigned (catalog);
    ASSERT_EQ (plain.error, "");
    EXPECT_EQ (plain.products[0].name, juce::String (juce::CharPointer_UTF8 ("Gl\xc3\xb6""ckchen")));

    EXPECT_EQ (fetchSigned (catalog, [] (auto s) { return s + "\n"; }).error, "");
    EXPECT_EQ (fetchSigned (catalog, [] (auto s) { return " \t" + s + " "; }).error, "");
    EXPECT_EQ (fetchSigned (catalog, [] (auto s) { return s.toUpperCase(); }).error, unverified);
    EXPECT_EQ (fetchSigned (catalog, [] (auto s) { return s.dropLastCharacters (2); }).error, unverified);
    EXPECT_EQ (fetchSigned (catalog, [] (auto s) { return (s[0] == '0' ? "1" : "0") + s.substring (1); }).error, unverified);

    // A catalog embedded as an object, not as signed text, can't pass.
    ASSERT_TRUE (reference->setReply (200, R"({"catalog": {"channel": "public"}, "signature": ")" + signer.sign (R"({"channel": "public"})") + "\"}"));
    EXPECT_EQ (fetchCatalog ("public").error, unverified);

    // The same members in another order, or another channel's signature, are other bytes.
    const juce::String signedText = R"({"channel": "public", "products": []})";
    ASSERT_TRUE (reference->setReply (200, signer.envelope (R"({"products": [], "channel": "public"})", signer.sign (signedText))));
    EXPECT_EQ (fetchCatalog ("public").error, unverified);
    ASSERT_TRUE (reference->setReply (200, signer.envelope (signedText, signer.sign (R"({"channel": "beta", "products": []})"))));
    EXPECT_EQ (fetchCatalog ("public").error, unverified);
    ASSERT_TRUE (reference->setReply (200, signer.envelope (signedText, signer.sign (signedText))));
    EXPECT_EQ (fetchCatalog ("public").error, "");
}

// The envelope below escapes every character beyond ASCII, as JUCE's own
// writer and Python's json do: the catalog is still the signed UTF-8 text.
TEST_F (catalogFetch, ACatalogEscapedAsAsciiIsTheTextThatWasSigned)
{
    const juce::String name (juce::CharPointer_UTF8 ("Gl\xc3\xa4sernes \xe2\x80\x93 \xf0\x9f\x8e\xb9 Orgel"));
    const auto catalog = R"({"channel": "public", "products": [{"name": ")" + name + R"("}]})";
    const auto envelope = signer.envelope (catalog, signer.sign (catalog));
    ASSERT_EQ (envelope.getNumBytesAsUTF8(), static_cast<size_t> (envelope.length())) << "ASCII only";
    ASSERT_TRUE (envelope.contains ("\\uD83C\\uDFB9") || envelope.contains ("\\ud83c\\udfb9"));

    const auto result = fetchSigned (catalog);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.products[0].name, name);
}

TEST (catalog, AnAsciiOnlyServersCatalogLoads)
{
    SandboxHome sandbox;
    ReferenceServer server ({ "--ascii-only" });
    ASSERT_TRUE (server.isRunning());
    server.pointClientHere();

    const juce::String name (juce::CharPointer_UTF8 ("Gl\xc3\xa4sernes \xf0\x9f\x8e\xb9 Orgel"));
    const auto catalogFile = server.dataFolder().getChildFile ("products/public.json");
    auto catalog = juce::JSON::parse (catalogFile);
    catalog["products"][0].getDynamicObject()->setProperty ("name", name);
    ASSERT_TRUE (catalogFile.replaceWithText (juce::JSON::toString (catalog)));

    const auto reply = juce::URL (server.url() + "/v1/catalog?channel=public").readEntireTextStream();
    ASSERT_TRUE (reply.contains ("\\ud83c\\udfb9")) << reply;
    EXPECT_EQ (reply.getNumBytesAsUTF8(), static_cast<size_t> (reply.length())) << "ASCII only";

    const auto result = fetchCatalog ("public");
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.products[0].name, name);
}

TEST_F (catalogFetch, TheCatalogMustBeForTheChannelAskedFor)
{
    EXPECT_EQ (fetchSigned ("not json").error, wrongCatalog);
    EXPECT_EQ (fetchSigned (R"({"channel": "Public"})").error, wrongCatalog);
    EXPECT_EQ (fetchSigned (R"({"products": []})").error, wrongCatalog);

    const auto noProducts = fetchSigned (R"({"channel": "public", "products": "none"})");
    EXPECT_EQ (noProducts.error, "");
    EXPECT_TRUE (noProducts.products.isEmpty());
}

TEST_F (catalogFetch, TheManagerVersionGate)
{
    struct Case
    {
        const char* members;
        const char* error;
        bool tooOld;
        const char* latest;
        bool updateAvailable;
        const char* url;
    };

    const char* const needs = "Quenlor Plugins needs updating: this is version 0.4.2, and version 0.4.10 or newer is needed.";
    const char* const needsWithoutUrl = "Quenlor Plugins needs updating: this is version 0.4.2, and version 0.4.10 or newer is needed."
                                        " Please download the latest Quenlor Plugins.";
    const Case cases[] {
        { R"("minManager": "0.4.2", "managerUrl": "https://q.test/get")", "", false, "", false, "https://q.test/get" },
        { R"("minManager": "0.4.10", "managerUrl": "https://q.test/get", "managerLatest": "0.5")", needs, true, "0.5", true, "https://q.test/get" },
        { R"("minManager": "0.4.10")", needsWithoutUrl, true, "", false, "" },
        { R"("minManager": "0.4.10", "managerUrl": "http://q.test/get")", needsWithoutUrl, true, "", false, "" },
        { R"("managerLatest": "0.4.2")", "", false, "0.4.2", false, "" },
        { R"("managerLatest": "0.5")", "", false, "0.5", true, "" },
        { R"("managerLatest": "1.2.3-beta")", "", false, "", false, "" },
        { R"("managerLatest": "123456789012345678901")", "", false, "", false, "" },
        { R"("managerLatest": "12345678901234567890")", "", false, "12345678901234567890", true, "" },
        { R"("managerUrl": "https://q.test/a b")", "", false, "", false, "" },
        { R"("managerUrl": "https://q.test/<a>")", "", false, "", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.members);
        const auto result = fetchSigned (R"({"channel": "public", )" + juce::String (c.members) + R"(, "products": [{}]})");

        EXPECT_EQ (result.error, c.error);
        EXPECT_EQ (result.managerTooOld, c.tooOld);
        EXPECT_EQ (result.managerLatest, c.latest);
        EXPECT_EQ (result.managerUpdateAvailable, c.updateAvailable);
        EXPECT_EQ (result.managerUrl, c.url);
        EXPECT_EQ (result.products.size(), c.tooOld ? 0 : 1);
    }
}

TEST_F (catalogFetch, LoadsForTwoChannelsCanOverlap)
{
    const auto session = reference->logIn();
    std::vector<CatalogResult> publicResults (4), betaResults (4);

    std::thread publicLoads ([&] { for (auto& r : publicResults) r = fetchCatalog ("public", session); });
    std::thread betaLoads ([&] { for (auto& r : betaResults) r = fetchCatalog ("beta", session); });
    publicLoads.join();
    betaLoads.join();

    for (const auto& r : publicResults)
    {
        EXPECT_EQ (r.error, "");
        EXPECT_EQ (r.products.size(), 3);
    }

    for (const auto& r : betaResults)
    {
        EXPECT_EQ (r.error, "");
        EXPECT_EQ (r.products.size(), 4);
    }
}

TEST (catalog, TheSignatureCoversExactlyTheMessage)
{
    TestSigner signer;
    unsigned char key[32], signature[64];
    juce::MemoryBlock keyBytes, signatureBytes;
    keyBytes.loadFromHexString (signer.publicKey());
    signatureBytes.loadFromHexString (signer.sign ("hello"));
    keyBytes.copyTo (key, 0, 32);
    signatureBytes.copyTo (signature, 0, 64);

    EXPECT_TRUE (verifyCatalogSignature (signature, key, "hello", 5));
    EXPECT_FALSE (verifyCatalogSignature (signature, key, "hello", 4));
    EXPECT_FALSE (verifyCatalogSignature (signature, key, "hellO", 5));
    signature[10] ^= 1;
    EXPECT_FALSE (verifyCatalogSignature (signature, key, "hello", 5));
}
