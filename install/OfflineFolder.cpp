#include "install/OfflineFolder.h"
#include "catalog/CatalogFetch.h"
#include "common/FileHandle.h"
#include "common/Utf8Text.h"
#include "common/WriteAll.h"
#include "install/InstallOutcome.h"
#include "install/Sha256.h"
#include "server/ReplyText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr size_t pieceSize = 1 << 20;

    bool isFingerprint (const juce::String& sha256)
    {
        return sha256.length() == 64 && sha256.containsOnly ("0123456789abcdef");
    }

    CatalogResult failure (const juce::String& message)
    {
        CatalogResult result;
        result.error = message;
        return result;
    }

    juce::String otherChannel (const juce::String& channel)
    {
        return channel == "beta" ? "public" : "beta";
    }

    juce::String missingCatalogText (const juce::File& folder, const juce::String& channel)
    {
        const auto file = OfflineFolder::catalogFile (folder, channel);

        if (! folder.isDirectory())
            return "The folder " + folder.getFullPathName() + " doesn't exist, so nothing can be installed from it.";

        auto text = "The folder " + folder.getFullPathName() + " has no " + channel + " product list ("
                  + file.getFileName() + " is missing), so nothing can be installed from it.";

        if (OfflineFolder::catalogFile (folder, otherChannel (channel)).existsAsFile())
            text << " It holds the " << otherChannel (channel) << " product list only.";

        return text;
    }

    juce::String packageText (const Product& product, const juce::String& problem)
    {
        return "The package " + product.packageFile.getFullPathName() + " " + problem + ". Nothing was installed.";
    }

    juce::Result packageFailure (const Product& product, const juce::String& problem)
    {
        return juce::Result::fail (packageText (product, problem));
    }

    juce::String kindOfSpecialFile (mode_t mode)
    {
        if (S_ISFIFO (mode))  return "a named pipe";
        if (S_ISDIR (mode))   return "a folder";
        if (S_ISSOCK (mode))  return "a socket";
        if (S_ISCHR (mode) || S_ISBLK (mode))
            return "a device";

        return "a special file";
    }
}

namespace OfflineFolder
{
juce::File catalogFile (const juce::File& folder, const juce::String& channel)
{
    return folder.getChildFile ("catalog-" + channel + ".json");
}

juce::File packagesFolder (const juce::File& folder)
{
    return folder.getChildFile ("packages");
}

juce::File packageFile (const juce::File& folder, const juce::String& sha256)
{
    // A fingerprint that is not one never becomes part of a path.
    return packagesFolder (folder).getChildFile ((isFingerprint (sha256) ? sha256 : juce::String ("not-a-fingerprint")) + ".zip");
}

CatalogResult readCatalog (const juce::File& folder, const juce::String& channel)
{
    const auto file = catalogFile (folder, channel);

    if (! file.existsAsFile())
        return failure (missingCatalogText (folder, channel));

    const auto where = "The product list in the folder (" + file.getFullPathName() + ")";
    const EnvelopeWords words {
        where + " couldn't be read, so it was ignored.",
        where + " couldn't be verified: its signature doesn't match, so it was changed or made for another "
                "maker's plug-ins. It was ignored.",
        where + " isn't the " + channel + " product list, so it was ignored."
    };

    // Read no further than an online reply may be long.
    juce::MemoryBlock bytes;
    juce::String text;
    juce::FileInputStream in (file);

    if (! in.openedOk()
        || in.readIntoMemoryBlock (bytes, ReplyText::maxBytes + 1) > static_cast<size_t> (ReplyText::maxBytes)
        || ! textFromUtf8 (bytes.getData(), bytes.getSize(), text))
        return failure (words.unreadable);

    auto result = checkCatalogEnvelope (text, channel, words);

    if (result.error.isNotEmpty())
        return result;

    result.envelope = std::move (bytes);

    for (auto& product : result.products)
        product.packageFile = packageFile (folder, product.sha256);

    return result;
}

juce::String specialFileAt (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISREG (info.st_mode))
        return {};

    return S_ISLNK (info.st_mode) ? juce::String ("a link") : kindOfSpecialFile (info.st_mode);
}

bool holdsPackage (const Product& product)
{
    return product.packageFile != juce::File() && product.packageFile.existsAsFile();
}

juce::Result writeCatalog (const juce::File& folder, const juce::String& channel, const juce::MemoryBlock& envelope)
{
    const auto file = catalogFile (folder, channel);
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".tmp");
    const auto failed = [&file] { return juce::Result::fail ("Couldn't write " + file.getFullPathName() + ": " + juce::String (std::strerror (errno))); };

    if (const auto made = folder.createDirectory(); made.failed())
        return juce::Result::fail ("Couldn't make the folder " + folder.getFullPathName() + ": " + made.getErrorMessage());

    {
        const FileHandle out (::open (temporary.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));

        if (! out.isOpen()
            || ! writeAll (out.get(), static_cast<const char*> (envelope.getData()), envelope.getSize())
            || ::fsync (out.get()) != 0)
        {
            const auto result = failed();
            temporary.deleteFile();
            return result;
        }
    }

    if (::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        const auto result = failed();
        temporary.deleteFile();
        return result;
    }

    return juce::Result::ok();
}

juce::Result readPackage (const Product& product, int destination, const std::function<bool()>& shouldStop,
                          const Progress& progress)
{
    // Opening a named pipe or a device could wait for ever, before a stop
    // is ever asked: the name is opened without waiting and without
    // following a link, and only an ordinary file is read.
    const FileHandle in (::open (product.packageFile.getFullPathName().toRawUTF8(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};

    if (! in.isOpen() && errno == ELOOP)
        return packageFailure (product, "is a link, not the package itself, so it wasn't read");

    if (! in.isOpen())
        return packageFailure (product, errno == ENOENT ? juce::String ("isn't in the folder")
                                                        : "couldn't be read (" + juce::String (std::strerror (errno)) + ")");

    if (::fstat (in.get(), &info) != 0)
        return packageFailure (product, "couldn't be read (" + juce::String (std::strerror (errno)) + ")");

    if (! S_ISREG (info.st_mode))
        return packageFailure (product, "is " + kindOfSpecialFile (info.st_mode) + ", not a file, so it wasn't read");

    const auto size = static_cast<juce::int64> (info.st_size);

    if (product.size > 0 && size < product.size)
        return packageFailure (product, "is incomplete: it holds " + juce::File::descriptionOfSizeInBytes (size) + " of "
                                        + juce::File::descriptionOfSizeInBytes (product.size));

    if (product.size > 0 && size > product.size)
        return packageFailure (product, "doesn't match the product list's fingerprint: it was changed or damaged");

    Sha256 fingerprint;
    juce::HeapBlock<char> piece (pieceSize);
    juce::int64 done = 0;

    for (;;)
    {
        if (shouldStop && shouldStop())
            return juce::Result::fail (InstallOutcome::cancelled);

        const auto count = ::read (in.get(), piece.get(), pieceSize);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return packageFailure (product, "couldn't be read (" + juce::String (std::strerror (errno)) + ")");

        if (count == 0)
            break;

        fingerprint.add (piece.get(), static_cast<size_t> (count));

        if (destination >= 0 && ! writeAll (destination, piece.get(), static_cast<size_t> (count)))
            return juce::Result::fail ("Couldn't save the package: " + juce::String (std::strerror (errno)));

        done += count;

        if (progress)
            progress (done, size);
    }

    if (product.size > 0 && done < product.size)
        return packageFailure (product, "is incomplete: it holds " + juce::File::descriptionOfSizeInBytes (done) + " of "
                                        + juce::File::descriptionOfSizeInBytes (product.size));

    if (fingerprint.finishAsHex() != product.sha256)
        return packageFailure (product, "doesn't match the product list's fingerprint: it was changed or damaged");

    return juce::Result::ok();
}

juce::Result checkPackage (const Product& product, const std::function<bool()>& shouldStop)
{
    return readPackage (product, -1, shouldStop);
}
}
