#include "support/ReferenceServer.h"
#include "server/ServerSettings.h"
#include "support/TemporaryFolder.h"

#include <cstdio>
#include <unistd.h>

namespace
{
    juce::String readLine (juce::ChildProcess& process)
    {
        juce::String line;
        char c = 0;

        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;

        return line;
    }

    juce::var jsonFrom (std::unique_ptr<juce::InputStream> stream)
    {
        return stream != nullptr ? juce::JSON::parse (stream->readEntireStreamAsString()) : juce::var();
    }

    /** Where the sample shop made by this build of the server is kept: the
        server zips its packages on a first start, which takes far longer than
        copying a finished shop into a fresh data folder. */
    juce::File keptSampleShop()
    {
        const juce::File server (QUENLOR_REFSERVER_PATH);
        return server.getSiblingFile ("sample-shop")
                     .getChildFile (juce::String (server.getLastModificationTime().toMilliseconds()));
    }

    /** Keeps a copy of a shop that a server has just made. It is copied aside
        and renamed into place, so that test programs running side by side
        never see half a shop; the first to finish wins. */
    void keepSampleShop (const juce::File& products)
    {
        const auto kept = keptSampleShop();
        kept.getParentDirectory().createDirectory();
        const auto aside = makeTemporaryFolder ((kept.getFullPathName() + "-XXXXXX").toRawUTF8());

        if (products.copyDirectoryTo (aside.getChildFile ("products")))
            ::rename (aside.getChildFile ("products").getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8());

        aside.deleteRecursively();

        // Shops of earlier builds of the server are of no more use.
        for (const auto& earlier : kept.getParentDirectory().findChildFiles (juce::File::findDirectories, false))
            if (earlier != kept && earlier.getFileName().containsOnly ("0123456789"))
                earlier.deleteRecursively();
    }

    /** Puts a kept shop into a fresh data folder. Its packages, most of its
        bytes and never written by a test, are linked rather than copied; the
        catalogs, which tests change, are copied. */
    bool placeKeptShop (const juce::File& kept, const juce::File& products)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (kept, true, "*", juce::File::findFiles))
        {
            const auto& file = entry.getFile();
            const auto target = products.getChildFile (file.getRelativePathFrom (kept));

            if (target.getParentDirectory().createDirectory().failed())
                return false;

            const auto linked = file.getParentDirectory().getFileName() == "files"
                             && ::link (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

            if (! linked && ! file.copyFileTo (target))
                return false;
        }

        return true;
    }

    std::unique_ptr<ReferenceServer> sharedServer;
}

ReferenceServer& ReferenceServer::shared()
{
    if (sharedServer == nullptr)
        sharedServer = std::make_unique<ReferenceServer>();

    return *sharedServer;
}

void ReferenceServer::stopShared()
{
    sharedServer.reset();
}

ReferenceServer::ReferenceServer (const juce::StringArray& options)
{
    folder = makeTemporaryFolder ("/tmp/quenlor-refserver-XXXXXX");
    password = juce::Uuid().toString();
    running = start (options);
}

ReferenceServer::~ReferenceServer()
{
    process.kill();
    process.waitForProcessToFinish (5000);
    folder.deleteRecursively (false);
}

bool ReferenceServer::start (const juce::StringArray& options)
{
    const auto products = folder.getChildFile ("products");
    const auto keptShop = keptSampleShop();
    const auto shopWasKept = keptShop.isDirectory() && placeKeptShop (keptShop, products);
    const auto passwordFile = folder.getChildFile ("demo-password");

    if (! passwordFile.replaceWithText (password))
        return false;

    juce::StringArray command { QUENLOR_REFSERVER_PATH, "--data", folder.getFullPathName(), "--port", "0", "--sample",
                                "--demo-password-file", passwordFile.getFullPathName(), "--test-controls" };
    command.addArray (options);

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return false;

    // The server says "listening on ..." last, once everything is ready.
    for (auto line = readLine (process); line.isNotEmpty(); line = readLine (process))
    {
        if (line.startsWith ("login prefix "))
            prefix = line.fromFirstOccurrenceOf ("login prefix ", false, false);

        if (line.startsWith ("listening on "))
        {
            origin = line.fromFirstOccurrenceOf ("listening on ", false, false);
            key = folder.getChildFile ("catalog.pub").loadFileAsString().trim();

            if (! shopWasKept)
                keepSampleShop (products);

            return key.length() == 64;
        }
    }

    return false;
}

juce::File ReferenceServer::packageFile (const juce::String& name) const
{
    return folder.getChildFile ("products/files").getChildFile (name);
}

void ReferenceServer::pointClientHere() const
{
    ServerSettings::pointAtTestServer (origin, prefix, key);
}

bool ReferenceServer::setFault (const juce::String& name) const
{
    return static_cast<bool> (post ("/test/fault", juce::JSON::parse ("{\"fault\": " + juce::JSON::toString (name) + "}"))["ok"]);
}

bool ReferenceServer::setDownloadFault (const juce::String& name, juce::int64 cutAt, bool once) const
{
    auto* fault = new juce::DynamicObject();
    fault->setProperty ("fault", name);
    fault->setProperty ("bytes", cutAt);
    fault->setProperty ("once", once);
    return static_cast<bool> (post ("/test/fault", juce::var (fault))["ok"]);
}

bool ReferenceServer::setReply (int status, const juce::String& body, const juce::String& contentType) const
{
    auto* fault = new juce::DynamicObject();
    fault->setProperty ("fault", "reply");
    fault->setProperty ("status", status);
    fault->setProperty ("body", body);
    fault->setProperty ("contentType", contentType);
    return static_cast<bool> (post ("/test/fault", juce::var (fault))["ok"]);
}

juce::String ReferenceServer::logIn (const juce::String& email) const
{
    const auto login = post ("/v1/login/start", juce::var (new juce::DynamicObject()));
    const auto loginId = login["loginId"].toString();

    auto* completion = new juce::DynamicObject();
    completion->setProperty ("loginId", loginId);
    completion->setProperty ("email", email);

    if (! static_cast<bool> (post ("/test/complete-login", juce::var (completion))["ok"]))
        return {};

    auto* poll = new juce::DynamicObject();
    poll->setProperty ("loginId", loginId);
    return post ("/v1/login/poll", juce::var (poll))["session"].toString();
}

bool ReferenceServer::endSession (const juce::String& session) const
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("session", session);
    return static_cast<bool> (post ("/test/end-session", juce::var (body))["ok"]);
}

juce::var ReferenceServer::lastCatalogRequest() const
{
    return get ("/test/last-catalog-request");
}

juce::var ReferenceServer::get (const juce::String& path) const
{
    return jsonFrom (juce::URL (origin + path).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress).withConnectionTimeoutMs (30000)));
}

juce::var ReferenceServer::post (const juce::String& path, const juce::var& body) const
{
    return jsonFrom (juce::URL (origin + path).withPOSTData (juce::JSON::toString (body, true)).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
            .withExtraHeaders ("Content-Type: application/json")
            .withConnectionTimeoutMs (30000)));
}
