#include "catalog/CatalogFetch.h"
#include "catalog/CatalogSignature.h"
#include "catalog/HexBytes.h"
#include "common/ApplicationInfo.h"
#include "common/Utf8Text.h"
#include "common/VersionCompare.h"
#include "server/ReplyText.h"
#include "server/RequestGate.h"
#include "server/ServerSettings.h"

namespace
{
    const char* const unverified = "The product list couldn't be verified (its signature doesn't match), so it was ignored.";
    const char* const wrongCatalog = "The product list isn't the one that was asked for, so it was ignored.";
    const char* const unreadable = "The product list couldn't be read.";

    CatalogResult failure (const juce::String& message)
    {
        CatalogResult result;
        result.error = message;
        return result;
    }

    // Only the beta catalog is tied to an account. Without a token the header
    // is asked for empty, but the network layers on both systems (curl, and
    // the system's own on macOS) leave out a header without a value: servers
    // must take a missing X-Session as an empty one, and refuse in their own
    // words.
    juce::String sessionHeader (const juce::String& channel, const juce::String& session)
    {
        return channel == "beta" ? "X-Session: " + session : juce::String();
    }

    juce::String refusal (int status, const juce::String& body)
    {
        juce::var parsed;

        if (ReplyText::parseJson (body, parsed).wasOk())
            if (const auto error = parsed["error"].toString(); error.isNotEmpty())
                return error;

        return "The product server refused (error " + juce::String (status) + ").";
    }

    bool isSignedByMaker (const juce::String& catalog, const juce::String& signatureHex)
    {
        unsigned char signature[64];
        unsigned char publicKey[32];

        if (! bytesFromHex (signatureHex, signature, 64)
            || ! bytesFromHex (LicenceClient::catalogPublicKey(), publicKey, 32))
            return false;

        return verifyCatalogSignature (signature, publicKey, catalog.toRawUTF8(), catalog.getNumBytesAsUTF8());
    }

    bool isAcceptableManagerUrl (const juce::String& url)
    {
        return url.startsWith ("https://") && ! url.containsAnyOf (" \t\r\n\"<>");
    }

    bool isAcceptableManagerVersion (const juce::String& version)
    {
        return version.isNotEmpty() && version.length() <= 20 && version.containsOnly ("0123456789.");
    }

    /** Applies the catalog's word on this application's own version. Returns
        false when this version is too old to use the catalog. */
    bool passVersionGate (const juce::var& catalog, CatalogResult& result)
    {
        if (const auto url = catalog["managerUrl"].toString(); isAcceptableManagerUrl (url))
            result.managerUrl = url;

        if (const auto latest = catalog["managerLatest"].toString(); isAcceptableManagerVersion (latest))
        {
            result.managerLatest = latest;
            result.managerUpdateAvailable = compareVersions (ApplicationInfo::version, latest) < 0;
        }

        const auto minimum = catalog["minManager"].toString();

        if (minimum.isEmpty() || compareVersions (ApplicationInfo::version, minimum) >= 0)
            return true;

        result.managerTooOld = true;
        result.error = "Quenlor Plugins needs updating: this is version " + ApplicationInfo::version
                     + ", and version " + minimum + " or newer is needed.";

        if (result.managerUrl.isEmpty())
            result.error += " Please download the latest Quenlor Plugins.";

        return false;
    }

    const EnvelopeWords serverWords { unreadable, unverified, wrongCatalog };

    CatalogResult readEnvelope (const juce::String& body, const juce::String& channel, const EnvelopeWords& words)
    {
        juce::var envelope;

        if (ReplyText::parseJson (body, envelope).failed() || ! envelope.isObject())
            return failure (words.unreadable);

        const auto catalogText = envelope["catalog"].toString();

        if (! isSignedByMaker (catalogText, envelope["signature"].toString()))
            return failure (words.unverified);

        juce::var catalog;

        if (ReplyText::parseJson (catalogText, catalog).failed()
            || catalog["channel"].toString() != channel)
            return failure (words.wrongCatalog);

        CatalogResult result;

        if (! passVersionGate (catalog, result))
            return result;

        if (const auto* entries = catalog["products"].getArray())
            for (const auto& entry : *entries)
                result.products.add (readProduct (entry, ServerSettings::serverUrl()));

        return result;
    }

    CatalogResult fetchFrom (const juce::URL& url, const juce::String& channel, const juce::String& session, int& status)
    {
        std::unique_ptr<juce::InputStream> stream;

        if (RequestGate::allows (url.toString (true)))
            stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                .withExtraHeaders (sessionHeader (channel, session))
                                                .withConnectionTimeoutMs (ServerSettings::connectionTimeoutMs)
                                                .withStatusCode (&status));

        if (stream == nullptr)
            return failure ("Couldn't reach the product server. Check your internet connection.");

        // The bytes are kept as they came, for a folder that is to hold the
        // envelope exactly as the server sent it.
        juce::MemoryBlock bytes;
        const auto fitted = stream->readIntoMemoryBlock (bytes, ReplyText::maxBytes + 1) <= static_cast<size_t> (ReplyText::maxBytes);
        stream.reset();

        juce::String body;

        if (! fitted || ! textFromUtf8 (bytes.getData(), bytes.getSize(), body))
        {
            if (status == 200)
                return failure (unreadable);

            body = {};
        }

        auto result = checkCatalogBody (status, body, channel);

        if (result.error.isEmpty())
            result.envelope = std::move (bytes);

        return result;
    }
}

CatalogResult fetchCatalog (const juce::String& channel, const juce::String& session)
{
    int status = 0;
    const auto address = ServerSettings::serverUrl() + "/v1/catalog?channel=" + channel;
    auto result = fetchFrom (juce::URL (address), channel, session, status);
    result.server = ServerAnswer::of (address, status);
    return result;
}

CatalogResult checkCatalogBody (int status, const juce::String& body, const juce::String& channel)
{
    if (status != 200)
        return failure (refusal (status, body));

    return readEnvelope (body, channel, serverWords);
}

CatalogResult checkCatalogEnvelope (const juce::String& envelope, const juce::String& channel, const EnvelopeWords& words)
{
    return readEnvelope (envelope, channel, words);
}
