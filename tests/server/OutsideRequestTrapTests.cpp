#include "catalog/CatalogFetch.h"
#include "install/PackageDownload.h"
#include "server/ServerCall.h"
#include "support/OutsideRequestTrap.h"
#include "support/TemporaryFolder.h"
#include "support/UnreachableServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
    /** What the trap caught while `send` ran, a line each; forgotten there,
        as it was sent on purpose. */
    template <typename Send>
    juce::String caughtWhile (Send&& send)
    {
        auto* trap = OutsideRequestTrap::live();
        const auto before = trap->caught().size();
        send();
        auto caughtHere = trap->caught();
        caughtHere.removeRange (0, before);
        trap->forget (caughtHere);
        return caughtHere.joinIntoString ("\n");
    }

    juce::Result download (const juce::String& address)
    {
        const auto folder = makeTemporaryFolder ("/tmp/quenlor-trap-XXXXXX");
        const auto fd = ::open (folder.getChildFile ("package").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
        PackageDownload package (address, juce::String::repeatedString ("0", 64), 10);
        const auto result = package.saveTo (fd);
        ::close (fd);
        folder.deleteRecursively();
        return result;
    }

    void request (const juce::String& address)
    {
        juce::URL (address).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                   .withConnectionTimeoutMs (5000));
    }
}

// Every request of the core passes its gate, which the trap this program's
// main keeps closes to anything beyond loopback, on every system: the
// account server's calls, the catalog and a package download, each refused
// before it is sent. Loopback and look-alikes of it are told apart.
TEST (loopback, theCoresRequestsBeyondLoopbackAreRefusedBeforeTheyAreSent)
{
    ASSERT_NE (OutsideRequestTrap::live(), nullptr);

    const auto caught = caughtWhile ([]
    {
        ServerSettings::pointAtTestServer ("https://account.quenlor.invalid", "https://account.quenlor.invalid/login/",
                                           LicenceClient::catalogPublicKey());
        juce::var reply;
        EXPECT_EQ (callServer ("/v1/account", object ({}), reply, nullptr).getErrorMessage(),
                   "Couldn't reach the licence server. Check your internet connection.");
        EXPECT_EQ (fetchCatalog ("public").error, "Couldn't reach the product server. Check your internet connection.");
        const UnreachableServer backToLoopback;

        EXPECT_EQ (download ("http://downloads.quenlor.invalid/v1/files/a.zip").getErrorMessage(),
                   "Couldn't reach the download server. Check your internet connection.");

        for (const auto* address : { "http://127.0.0.1.quenlor.invalid:9/a.zip", "http://127.0.0.1@quenlor.invalid:9/a.zip",
                                     "http://127.0.0.1:9/a.zip", "http://localhost:9/a.zip", "http://[::1]:9/a.zip" })
            download (address);
    });

    EXPECT_EQ (caught, "https://account.quenlor.invalid/v1/account\n"
                       "https://account.quenlor.invalid/v1/catalog?channel=public\n"
                       "http://downloads.quenlor.invalid/v1/files/a.zip\n"
                       "http://127.0.0.1.quenlor.invalid:9/a.zip\n"
                       "http://127.0.0.1@quenlor.invalid:9/a.zip");
}

// Behind the gate, the proxy variables catch what never passes it. Only on
// Linux: on the Mac the framework's requests go through NSURLSession, which
// ignores those variables.
TEST (loopback, requestsBeyondLoopbackThatPassNoGateAreCaughtByTheProxy)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "NSURLSession, the framework's network layer on the Mac, ignores the proxy variables";
   #endif

    const auto caught = caughtWhile ([]
    {
        request ("https://account.quenlor.invalid/v1/catalog?channel=public");
        request ("http://downloads.quenlor.invalid/v1/files/a.zip");
        request ("http://127.0.0.1:9/v1/account");
        request ("http://localhost:9/v1/account");
    });

    EXPECT_EQ (caught, "CONNECT account.quenlor.invalid:443 HTTP/1.1\n"
                       "GET http://downloads.quenlor.invalid/v1/files/a.zip HTTP/1.1");
}
