#include "install/EarlyUnpack.h"
#include "install/BackgroundFileWriter.h"
#include "common/Crc32.h"
#include "common/FileHandle.h"
#include "common/PositionedIo.h"
#include "install/Sha256.h"

#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace
{
    // Smaller entries gain little from being written early.
    constexpr juce::int64 smallestCopied = 1 << 20;

    // Room left free beside the download's own.
    constexpr juce::int64 spareRoom = juce::int64 (64) << 20;

    constexpr juce::uint32 localHeaderSignature = 0x04034b50;
    constexpr size_t localHeaderBytes = 30;
    constexpr juce::uint32 sizeInZip64 = 0xffffffff;
    constexpr int zip64ExtraId = 0x0001;

    // Encrypted, or with its sizes only after its data.
    constexpr int flagsThatEndTheWalk = 0x0001 | 0x0008;

    juce::uint32 le16 (const unsigned char* p)   { return static_cast<juce::uint32> (p[0] | (p[1] << 8)); }
    juce::uint32 le32 (const unsigned char* p)   { return le16 (p) | (le16 (p + 2) << 16); }
    juce::int64 le64 (const unsigned char* p)    { return static_cast<juce::int64> (le32 (p)) | (static_cast<juce::int64> (le32 (p + 4)) << 32); }

    /** The sizes of a local header whose 32-bit fields say they are in its
        zip64 extra field; false when that field is missing or short. */
    bool readZip64Sizes (const std::vector<unsigned char>& extra, juce::int64& size, juce::int64& compressedSize)
    {
        for (size_t at = 0; at + 4 <= extra.size(); )
        {
            const auto id = le16 (extra.data() + at);
            const auto length = le16 (extra.data() + at + 2);

            if (id == zip64ExtraId)
            {
                if (length < 16 || at + 4 + 16 > extra.size())
                    return false;

                size = le64 (extra.data() + at + 4);
                compressedSize = le64 (extra.data() + at + 12);
                return size >= 0 && compressedSize >= 0;
            }

            at += 4 + length;
        }

        return false;
    }
}

EarlyUnpack::EarlyUnpack (int packageDescriptor, juce::int64 size, juce::File folder)
    : package (::fcntl (packageDescriptor, F_DUPFD_CLOEXEC, 0)),
      packageSize (size),
      sideFolder (std::move (folder)),
      worker (sideFolder == juce::File() ? std::thread() : std::thread ([this] { walkLocalHeaders(); }))
{
}

EarlyUnpack::~EarlyUnpack()
{
    finish (false);
    ::close (package);
}

void EarlyUnpack::grewTo (juce::int64 length)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        written = juce::jmax (written, length);
    }

    changed.notify_all();
}

void EarlyUnpack::cutTo (juce::int64 length)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        written = juce::jmin (written, length);

        if (length < touched)
            abandoned = true;
    }

    changed.notify_all();
}

std::vector<EarlyCopy> EarlyUnpack::finish (bool useCopies)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        finishing = true;
        abandoned = abandoned || ! useCopies;
    }

    changed.notify_all();

    if (worker.joinable())
        worker.join();

    return abandoned ? std::vector<EarlyCopy>() : copies;
}

// A package's local headers follow one another from its start up to its
// central directory; the walk ends at anything else.
void EarlyUnpack::walkLocalHeaders()
{
    unsigned char header[localHeaderBytes] {};

    for (juce::int64 at = 0; read (header, sizeof (header), at); )
    {
        if (le32 (header) != localHeaderSignature || (le16 (header + 6) & flagsThatEndTheWalk) != 0)
            return;

        const auto method = le16 (header + 8);
        const auto nameBytes = le16 (header + 26);
        std::vector<unsigned char> nameAndExtra (nameBytes + le16 (header + 28));
        juce::int64 compressedSize = le32 (header + 18), size = le32 (header + 22);

        if (! read (nameAndExtra.data(), nameAndExtra.size(), at + static_cast<juce::int64> (localHeaderBytes)))
            return;

        if (compressedSize == sizeInZip64 || size == sizeInZip64)
            if (! readZip64Sizes ({ nameAndExtra.begin() + nameBytes, nameAndExtra.end() }, size, compressedSize))
                return;

        const auto dataOffset = at + static_cast<juce::int64> (localHeaderBytes + nameAndExtra.size());
        const auto isFolder = nameBytes > 0 && nameAndExtra[nameBytes - 1] == '/';

        if (method == 0 && size == compressedSize && size >= smallestCopied && ! isFolder && ! copyEntry (dataOffset, size))
            return;

        at = dataOffset + compressedSize;
    }
}

// Waits for the bytes up to `end` and marks them read, so that a cut below
// them from then on abandons the copies.
bool EarlyUnpack::waitFor (juce::int64 end)
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [&] { return finishing || abandoned || written >= end; });

    if (abandoned || written < end)
        return false;

    touched = juce::jmax (touched, end);
    return true;
}

bool EarlyUnpack::read (unsigned char* into, size_t size, juce::int64 position)
{
    if (! waitFor (position + static_cast<juce::int64> (size)))
        return false;

    const auto done = readFully (package, into, size, position);

    const std::lock_guard<std::mutex> guard (lock);
    return done && ! abandoned;
}

bool EarlyUnpack::copyEntry (juce::int64 dataOffset, juce::int64 size)
{
    if (! hasRoomFor (size) || ! sideFolder.createDirectory())
        return false;

    const auto file = sideFolder.getChildFile (juce::String (copies.size()));
    const FileHandle copy (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));

    if (! copy.isOpen())
        return false;

    BackgroundFileWriter writer (copy.get());
    juce::uint32 crc = 0;
    Sha256 digest;

    for (juce::int64 position = 0; position < size; )
    {
        const auto count = static_cast<size_t> (juce::jmin<juce::int64> (BackgroundFileWriter::chunkBytes, size - position));
        auto* chunk = writer.nextChunk();

        if (chunk == nullptr || ! read (chunk, count, dataOffset + position))
            return false;

        crc = crc32Of (crc, chunk, count);
        digest.add (chunk, count);
        writer.write (chunk, count, position);
        position += static_cast<juce::int64> (count);
    }

    if (! writer.finish())
        return false;

    copies.push_back ({ dataOffset, size, crc, digest.finishAsHex(), file });
    return true;
}

// The download comes first: a copy is begun only while the rest of the
// package, the copy and some spare all fit.
bool EarlyUnpack::hasRoomFor (juce::int64 size)
{
    const auto arrived = [this] { const std::lock_guard<std::mutex> guard (lock); return written; }();
    const auto restOfDownload = packageSize > 0 ? juce::jmax<juce::int64> (0, packageSize - arrived) : 0;
    return sideFolder.getParentDirectory().getBytesFreeOnVolume() >= restOfDownload + size + spareRoom;
}

std::vector<EarlyCopy> copiesFor (const CheckedArchive& checked, const std::vector<EarlyCopy>& copies)
{
    const auto& entries = checked.entries;
    std::vector<EarlyCopy> matched (entries.size());
    std::map<juce::int64, size_t> fileAt;

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == CheckedEntry::Kind::file)
            fileAt[entries[i].dataOffset] = i;

    for (const auto& copy : copies)
    {
        const auto found = fileAt.find (copy.dataOffset);

        if (found == fileAt.end())
            return std::vector<EarlyCopy> (entries.size());

        const auto& entry = entries[found->second];

        if (entry.method != 0 || entry.encrypted || entry.size != copy.size || entry.compressedSize != copy.size || entry.crc != copy.crc)
            return std::vector<EarlyCopy> (entries.size());

        matched[found->second] = copy;
    }

    return matched;
}
