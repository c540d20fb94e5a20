#include "catalog/CatalogFetch.h"
#include "install/DownloadCache.h"
#include "install/InstallJob.h"
#include "install/InstalledState.h"
#include "install/Locations.h"
#include "install/OfflineFolder.h"
#include "server/ServerSettings.h"
#include "support/MessagePump.h"
#include "support/ReferenceServerTest.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>

#include <sys/stat.h>

namespace
{
    /** Signs as another maker would: a key of its own. */
    class OtherMaker final
    {
    public:
        OtherMaker() : key (EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519")) {}
        ~OtherMaker() { EVP_PKEY_free (key); }

        juce::String envelope (const juce::String& catalog) const
        {
            unsigned char signature[64];
            size_t length = sizeof (signature);
            auto* context = EVP_MD_CTX_new();
            EVP_DigestSignInit (context, nullptr, nullptr, nullptr, key);
            EVP_DigestSign (context, signature, &length, reinterpret_cast<const unsigned char*> (catalog.toRawUTF8()),
                            catalog.getNumBytesAsUTF8());
            EVP_MD_CTX_free (context);
            return "{\"catalog\": " + juce::JSON::toString (catalog) + ", \"signature\": \""
                   + juce::String::toHexString (signature, 64, 0) + "\"}";
        }

    private:
        EVP_PKEY* key;
    };

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    juce::String textOf (const juce::MemoryBlock& bytes)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    class offlineFolder : public ReferenceServerTest
    {
    public:
        void SetUp() override
        {
            ReferenceServerTest::SetUp();
            const auto fetched = fetchCatalog ("public");
            ASSERT_TRUE (fetched.error.isEmpty()) << fetched.error;
            envelope = fetched.envelope;
            products = fetched.products;
            folder = sandbox.makeFolder ("Offline");
        }

        /** A folder as `download --all` leaves it: the envelope and every package. */
        void fillFolder()
        {
            ASSERT_TRUE (OfflineFolder::writeCatalog (folder, "public", envelope).wasOk());

            for (const auto& product : products)
            {
                const auto target = OfflineFolder::packageFile (folder, product.sha256);
                target.getParentDirectory().createDirectory();
                ASSERT_TRUE (reference->packageFile (juce::URL (product.downloadUrl).getFileName()).copyFileTo (target));
            }
        }

        Product folderProduct (const juce::String& id)
        {
            const auto read = OfflineFolder::readCatalog (folder, "public");

            for (const auto& product : read.products)
                if (product.id == id)
                    return product;

            ADD_FAILURE() << "no " << id << " in the folder's catalog: " << read.error;
            return {};
        }

        SandboxHome sandbox;
        juce::MemoryBlock envelope;
        juce::Array<Product> products;
        juce::File folder;
    };
}

TEST_F (offlineFolder, writesTheEnvelopeByteForByteAndReadsItBackAsTheOnlineCatalog)
{
    fillFolder();

    juce::MemoryBlock written;
    ASSERT_TRUE (folder.getChildFile ("catalog-public.json").loadFileAsData (written));
    EXPECT_EQ (written, envelope);

    const auto read = OfflineFolder::readCatalog (folder, "public");
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    ASSERT_EQ (read.products.size(), products.size());

    for (int i = 0; i < products.size(); ++i)
    {
        EXPECT_EQ (read.products[i].id, products[i].id);
        EXPECT_EQ (read.products[i].sha256, products[i].sha256);
        EXPECT_EQ (read.products[i].packageFile, folder.getChildFile ("packages/" + products[i].sha256 + ".zip"));
        EXPECT_TRUE (OfflineFolder::holdsPackage (read.products[i]));
        EXPECT_TRUE (OfflineFolder::checkPackage (read.products[i]).wasOk());
    }
}

// Each way a folder can be incomplete, tampered or another maker's: the
// message names the file and what is wrong with it.
TEST_F (offlineFolder, namesTheFileAndWhatIsWrongForEachFault)
{
    struct Case
    {
        const char* name;
        std::function<void (offlineFolder&)> spoil;
        const char* product;        // empty: the catalog itself fails
        juce::StringArray expected; // parts of the message
    };

    OtherMaker otherMaker;
    const auto beta = fetchCatalog ("beta", reference->logIn());
    ASSERT_TRUE (beta.error.isEmpty()) << beta.error;

    const Case cases[] {
        { "missing envelope",
          [] (offlineFolder& t) { t.folder.getChildFile ("catalog-public.json").deleteFile(); },
          "", { "has no public product list", "catalog-public.json is missing" } },
        { "only the other channel's envelope",
          [&beta] (offlineFolder& t)
          {
              t.folder.getChildFile ("catalog-public.json").deleteFile();
              OfflineFolder::writeCatalog (t.folder, "beta", beta.envelope);
          },
          "", { "catalog-public.json is missing", "It holds the beta product list only." } },
        { "bad signature",
          [] (offlineFolder& t)
          {
              const auto text = textOf (t.envelope);
              ASSERT_TRUE (text.contains ("Glass Organ"));
              OfflineFolder::writeCatalog (t.folder, "public", bytesOf (text.replace ("Glass Organ", "Glass 0rgan")));
          },
          "", { "catalog-public.json", "couldn't be verified", "its signature doesn't match" } },
        { "another maker's key",
          [&otherMaker] (offlineFolder& t)
          {
              juce::var parsed;
              ASSERT_TRUE (juce::JSON::parse (textOf (t.envelope), parsed).wasOk());
              OfflineFolder::writeCatalog (t.folder, "public", bytesOf (otherMaker.envelope (parsed["catalog"].toString())));
          },
          "", { "catalog-public.json", "couldn't be verified", "another maker's plug-ins" } },
        { "envelope for another channel",
          [&beta] (offlineFolder& t) { OfflineFolder::writeCatalog (t.folder, "public", beta.envelope); },
          "", { "catalog-public.json", "isn't the public product list" } },
        { "not an envelope",
          [] (offlineFolder& t) { OfflineFolder::writeCatalog (t.folder, "public", bytesOf ("<html></html>")); },
          "", { "catalog-public.json", "couldn't be read" } },
        { "missing package",
          [] (offlineFolder& t) { t.folderProduct ("glass-organ").packageFile.deleteFile(); },
          "glass-organ", { ".zip", "isn't in the folder", "Nothing was installed." } },
        { "tampered package",
          [] (offlineFolder& t)
          {
              const auto file = t.folderProduct ("glass-organ").packageFile;
              juce::MemoryBlock bytes;
              file.loadFileAsData (bytes);
              static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x55;
              file.replaceWithData (bytes.getData(), bytes.getSize());
          },
          "glass-organ", { ".zip", "doesn't match the product list's fingerprint", "changed or damaged" } },
        { "truncated package",
          [] (offlineFolder& t)
          {
              const auto file = t.folderProduct ("glass-organ").packageFile;
              juce::MemoryBlock bytes;
              file.loadFileAsData (bytes);
              file.replaceWithData (bytes.getData(), bytes.getSize() / 3);
          },
          "glass-organ", { ".zip", "is incomplete: it holds" } },
        { "longer package",
          [] (offlineFolder& t) { t.folderProduct ("glass-organ").packageFile.appendText ("more"); },
          "glass-organ", { ".zip", "changed or damaged" } },
        { "a named pipe as the package, which no one writes to",
          [] (offlineFolder& t)
          {
              const auto file = t.folderProduct ("glass-organ").packageFile;
              file.deleteFile();
              ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
          },
          "glass-organ", { ".zip", "is a named pipe, not a file, so it wasn't read" } },
        { "a link to the package",
          [] (offlineFolder& t)
          {
              const auto file = t.folderProduct ("glass-organ").packageFile;
              const auto elsewhere = file.getSiblingFile ("elsewhere.zip");
              file.moveFileTo (elsewhere);
              ASSERT_TRUE (elsewhere.createSymbolicLink (file, true));
          },
          "glass-organ", { ".zip", "is a link, not the package itself" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        fillFolder();
        c.spoil (*this);

        const auto read = OfflineFolder::readCatalog (folder, "public");

        if (juce::String (c.product).isEmpty())
        {
            EXPECT_TRUE (read.products.isEmpty());

            for (const auto& part : c.expected)
                EXPECT_TRUE (read.error.contains (part)) << read.error;

            continue;
        }

        ASSERT_TRUE (read.error.isEmpty()) << read.error;

        for (const auto& product : read.products)
        {
            const auto checked = OfflineFolder::checkPackage (product);

            if (product.id != c.product)
            {
                // The others are unaffected.
                EXPECT_TRUE (checked.wasOk()) << product.id << ": " << checked.getErrorMessage();
                continue;
            }

            ASSERT_TRUE (checked.failed());
            EXPECT_TRUE (checked.getErrorMessage().contains (product.packageFile.getFullPathName())) << checked.getErrorMessage();

            for (const auto& part : c.expected)
                EXPECT_TRUE (checked.getErrorMessage().contains (part)) << checked.getErrorMessage();
        }
    }
}

TEST_F (offlineFolder, aFolderThatIsNoFolderSaysSo)
{
    const auto read = OfflineFolder::readCatalog (folder.getChildFile ("nowhere"), "public");
    EXPECT_TRUE (read.error.contains ("doesn't exist")) << read.error;
}

TEST_F (offlineFolder, aFingerprintThatIsNotOneNeverBecomesAPath)
{
    EXPECT_EQ (OfflineFolder::packageFile (folder, "../../etc/passwd").getParentDirectory(), folder.getChildFile ("packages"));
    EXPECT_EQ (OfflineFolder::packageFile (folder, juce::String::repeatedString ("A", 64)).getParentDirectory(),
               folder.getChildFile ("packages"));
}

TEST_F (offlineFolder, aStopEndsTheReadWithCancelled)
{
    fillFolder();
    const auto product = folderProduct ("glass-organ");
    const auto read = OfflineFolder::readPackage (product, -1, [] { return true; });
    EXPECT_EQ (read.getErrorMessage(), "Cancelled.");
}

namespace
{
    struct JobEnd
    {
        bool finished = false, ok = false;
        juce::String message;
        juce::StringArray texts;
    };

    JobEnd runJob (const Product& product)
    {
        auto end = std::make_shared<JobEnd>();
        InstallJob job (product, true,
                        [end] (const juce::String& text, double) { end->texts.add (text); },
                        [end] (bool ok, const juce::String& message) { *end = { true, ok, message, end->texts }; });
        job.startThread();
        pumpMessagesUntil ([end] { return end->finished; });
        return *end;
    }
}

// The same all-or-nothing job installs from the folder; the server is out
// of reach all along, so nothing can have been downloaded.
TEST_F (offlineFolder, theInstallJobTakesThePackageFromTheFolderWithoutTheServer)
{
    fillFolder();
    auto product = folderProduct ("glass-organ");
    ServerSettings::pointAtTestServer ("http://127.0.0.1:9", "http://127.0.0.1:9/store/login/", reference->publicKey());
    product.downloadUrl = "http://127.0.0.1:9/v1/files/nothing-here.zip";

    const auto end = runJob (product);
    EXPECT_TRUE (end.ok) << end.message;
    EXPECT_TRUE (end.texts.contains ("Copying from the folder...")) << end.texts.joinIntoString (" | ");
    EXPECT_FALSE (end.texts.contains ("Connecting..."));

    detectInstalledCopy (product);
    EXPECT_EQ (product.installedVersion, product.version);
    EXPECT_TRUE (Locations::vst3 (product).isDirectory());
}

TEST_F (offlineFolder, aTamperedPackageInstallsNothingAndLeavesThePreviousCopy)
{
    fillFolder();
    const auto good = folderProduct ("glass-organ");
    ASSERT_TRUE (runJob (good).ok);

    // A successful install leaves its package in the cache, for a repair.
    DownloadCache().remove (good.sha256);

    // The folder's package changed under the same fingerprint: the next
    // install fails, naming the file, and the installed copy stays whole.
    const auto file = good.packageFile;
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x55;
    file.replaceWithData (bytes.getData(), bytes.getSize());

    auto again = good;
    again.installedVersion = good.version;
    const auto end = runJob (again);
    EXPECT_FALSE (end.ok);
    EXPECT_TRUE (end.message.contains (file.getFullPathName())) << end.message;
    EXPECT_TRUE (end.message.contains ("changed or damaged")) << end.message;

    auto installed = good;
    detectInstalledCopy (installed);
    EXPECT_EQ (installed.installedVersion, good.version);

    // What failed the check is not kept as a download either.
    EXPECT_FALSE (DownloadCache().fileFor (good.sha256).existsAsFile());
}
