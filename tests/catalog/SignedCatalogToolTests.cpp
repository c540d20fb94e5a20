#include "support/ReferenceServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

// These tests check our signatures with tools that share no code with ours:
// the openssl command and curl.

namespace
{
    /** Runs a command; returns its exit code and output. */
    int run (const juce::StringArray& command, juce::String& output)
    {
        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        return static_cast<int> (process.getExitCode());
    }

    /** The raw 32-byte key wrapped as the DER/PEM public key that openssl reads. */
    juce::String publicKeyPem (const juce::String& hex)
    {
        juce::MemoryBlock der;
        der.loadFromHexString ("302a300506032b6570032100" + hex);
        return "-----BEGIN PUBLIC KEY-----\n" + juce::Base64::toBase64 (der.getData(), der.getSize()) + "\n-----END PUBLIC KEY-----\n";
    }

    /** Verifies the envelope's signature over the exact bytes of its catalog with openssl. */
    void expectOpensslVerifies (const juce::File& folder, const juce::String& envelopeText, const juce::String& publicKeyHex)
    {
        const auto envelope = juce::JSON::parse (envelopeText);
        ASSERT_TRUE (envelope.isObject());

        const auto catalog = folder.getChildFile ("signed-bytes");
        const auto& text = envelope["catalog"].toString();
        ASSERT_TRUE (catalog.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));

        const auto signatureHex = envelope["signature"].toString();
        ASSERT_EQ (signatureHex.length(), 128);
        ASSERT_TRUE (signatureHex.containsOnly ("0123456789abcdef"));
        juce::MemoryBlock signature;
        signature.loadFromHexString (signatureHex);
        ASSERT_TRUE (folder.getChildFile ("signature").replaceWithData (signature.getData(), signature.getSize()));
        ASSERT_TRUE (folder.getChildFile ("public.pem").replaceWithText (publicKeyPem (publicKeyHex)));

        juce::String output;
        EXPECT_EQ (run ({ "openssl", "pkeyutl", "-verify", "-pubin", "-inkey", folder.getChildFile ("public.pem").getFullPathName(),
                          "-rawin", "-in", catalog.getFullPathName(), "-sigfile", folder.getChildFile ("signature").getFullPathName() },
                        output), 0) << output;
        EXPECT_TRUE (output.contains ("Signature Verified Successfully")) << output;

        // And a changed byte must not verify.
        ASSERT_TRUE (catalog.appendText (" "));
        EXPECT_NE (run ({ "openssl", "pkeyutl", "-verify", "-pubin", "-inkey", folder.getChildFile ("public.pem").getFullPathName(),
                          "-rawin", "-in", catalog.getFullPathName(), "-sigfile", folder.getChildFile ("signature").getFullPathName() },
                        output), 0);
    }
}

TEST (catalog, TheSigningCommandsOutputVerifiesWithOpenssl)
{
    SandboxHome sandbox;
    const auto folder = sandbox.home();
    juce::String output;

    const auto key = folder.getChildFile ("maker.key");
    ASSERT_EQ (run ({ "openssl", "genpkey", "-algorithm", "ed25519", "-out", key.getFullPathName() }, output), 0) << output;
    ASSERT_EQ (run ({ "openssl", "pkey", "-in", key.getFullPathName(), "-pubout", "-outform", "DER", "-out",
                      folder.getChildFile ("maker.der").getFullPathName() }, output), 0) << output;
    juce::MemoryBlock der;
    ASSERT_TRUE (folder.getChildFile ("maker.der").loadFileAsData (der));
    const auto publicKeyHex = juce::String::toHexString (static_cast<const char*> (der.getData()) + 12, 32, 0);

    // Bytes a re-encoding would change: key order, spacing, an escape and a non-ASCII letter.
    const juce::String catalogText = juce::String (juce::CharPointer_UTF8 (
        "{\"products\": [{\"name\": \"Gl\xc3\xb6""ckchen \\u00e9\"}],\n  \"channel\":\"public\"}\n"));
    const auto source = folder.getChildFile ("catalog.json");
    ASSERT_TRUE (source.replaceWithData (catalogText.toRawUTF8(), catalogText.getNumBytesAsUTF8()));

    const auto envelopeFile = folder.getChildFile ("envelope.json");
    ASSERT_EQ (run ({ QUENLOR_SIGN_CATALOG_PATH, "--key", key.getFullPathName(), "--out", envelopeFile.getFullPathName(),
                      source.getFullPathName() }, output), 0) << output;

    const auto envelope = envelopeFile.loadFileAsString();
    EXPECT_EQ (juce::JSON::parse (envelope)["catalog"].toString(), catalogText);
    expectOpensslVerifies (folder, envelope, publicKeyHex);

    EXPECT_NE (run ({ QUENLOR_SIGN_CATALOG_PATH, "--key", key.getFullPathName(), folder.getChildFile ("missing.json").getFullPathName() },
                    output), 0);
}

TEST (catalog, TheSampleShopsCatalogFetchedWithCurlVerifies)
{
    SandboxHome sandbox;
    const auto& server = ReferenceServer::shared();
    ASSERT_TRUE (server.isRunning());

    juce::String envelope;
    ASSERT_EQ (run ({ "curl", "-sS", "--fail", server.url() + "/v1/catalog?channel=public" }, envelope), 0) << envelope;
    expectOpensslVerifies (sandbox.home(), envelope, server.publicKey());

    const auto catalog = juce::JSON::parse (juce::JSON::parse (envelope)["catalog"].toString());
    EXPECT_EQ (catalog["channel"].toString(), "public");
    EXPECT_EQ (catalog["products"].size(), 3);

    // The private key the catalog is signed with is readable by its owner only.
    const auto privateKey = server.dataFolder().getChildFile ("catalog.key");
    ASSERT_TRUE (privateKey.existsAsFile());
    EXPECT_GT (privateKey.getSize(), 0);
    juce::String mode;
    ASSERT_EQ (run ({ "stat", "-c", "%a", privateKey.getFullPathName() }, mode), 0) << mode;
    EXPECT_EQ (mode.trim(), "600");
}
