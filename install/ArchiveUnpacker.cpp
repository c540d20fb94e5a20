#include "install/ArchiveUnpacker.h"
#include "common/Crc32.h"
#include "common/FileHandle.h"
#include "common/PositionedIo.h"
#include "install/Sha256.h"
#include "platform/WriteBack.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
    // Stored files larger than this are cut into pieces of this size, so that
    // one large sample file is shared among the workers too.
    constexpr juce::int64 pieceBytes = juce::int64 (32) << 20;
    constexpr size_t chunkBytes = 1 << 20;
    constexpr size_t compressedChunkBytes = 256 << 10;
    constexpr unsigned mostWorkers = 4;

    constexpr int stored = 0, deflated = 8;

    const juce::String damaged { "the archive is damaged." };
    const juce::String tooBig { "it unpacks to more than it says it holds." };

    juce::String pathOf (const CheckedEntry& entry)
    {
        return entry.path.joinIntoString ("/");
    }

    juce::String couldNotWrite (const CheckedEntry& entry)
    {
        return "couldn't write " + shownName (pathOf (entry)) + " (" + juce::String (std::strerror (errno)) + ").";
    }

    juce::uint32 crcOf (juce::uint32 crc, const unsigned char* data, size_t size)
    {
        return crc32Of (crc, data, size);
    }

    /** The folder that the first `depth` components of `path` name below
        `root`, made where missing when asked, and never reached through a
        link. Not open when that fails, with errno saying why. */
    FileHandle openFolder (int root, const juce::StringArray& path, int depth, bool make = false)
    {
        FileHandle folder (::fcntl (root, F_DUPFD_CLOEXEC, 0));

        for (int i = 0; i < depth && folder.isOpen(); ++i)
        {
            const auto* name = path[i].toRawUTF8();

            if (make && ::mkdirat (folder.get(), name, 0755) != 0 && errno != EEXIST)
                return {};

            folder = FileHandle (::openat (folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }

        return folder;
    }

    /** Opens an entry's file, in the folder already made for it. */
    FileHandle openFile (int root, const CheckedEntry& entry, int flags)
    {
        const auto folder = openFolder (root, entry.path, entry.path.size() - 1);

        if (! folder.isOpen())
            return {};

        return FileHandle (::openat (folder.get(), entry.path[entry.path.size() - 1].toRawUTF8(),
                                     flags | O_NOFOLLOW | O_CLOEXEC, 0600));
    }

    /** A new file for an entry, which must not exist yet, not even as a link. */
    FileHandle createFile (int root, const CheckedEntry& entry)
    {
        return openFile (root, entry, O_WRONLY | O_CREAT | O_EXCL);
    }

    struct Inflater
    {
        Inflater()    { ok = ::inflateInit2 (&stream, -MAX_WBITS) == Z_OK; }
        ~Inflater()   { if (ok) ::inflateEnd (&stream); }

        z_stream stream {};
        bool ok = false;
    };

    /** One piece of work for a worker: a whole file, one piece of a large
        stored file that has already been created, the digest of such a file,
        taken in one pass over its stored bytes while the pieces are written,
        or a file copied out early to link into its place. */
    struct Task
    {
        enum class Kind { wholeFile, piece, digest, earlyCopy };

        const CheckedEntry* entry = nullptr;
        juce::int64 start = 0;
        juce::int64 length = 0;
        Kind kind = Kind::wholeFile;
        juce::uint32 crc = 0;
        const EarlyCopy* earlyCopy = nullptr;

        bool isPiece() const   { return kind == Kind::piece; }
    };

    struct Buffers
    {
        std::vector<unsigned char> data = std::vector<unsigned char> (chunkBytes);
        std::vector<unsigned char> compressed = std::vector<unsigned char> (compressedChunkBytes);
    };

    /** One run of an unpack, from the first folder to the last link. */
    class Unpack final
    {
    public:
        Unpack (int archiveFd, int rootFd, const std::vector<CheckedEntry>& checkedEntries,
                const std::vector<EarlyCopy>& copiesOfEntries, const std::atomic<bool>& stopRequest,
                std::vector<juce::String>& digestsOut)
            : archive (archiveFd), root (rootFd), entries (checkedEntries), earlyCopies (copiesOfEntries), stopped (stopRequest),
              digests (digestsOut)
        {
            digests.assign (entries.size(), {});
        }

        juce::Result run()
        {
            if (! makeFolders() || ! plan())
                return result();

            runWorkers();

            if (! shouldEnd())
                finishPieces() && setFolderModes() && makeLinks();

            return result();
        }

    private:
        juce::Result result() const
        {
            if (! failed.load())
                return stopped.load() ? juce::Result::fail ("it was stopped.") : juce::Result::ok();

            const std::lock_guard<std::mutex> guard (failureLock);
            return juce::Result::fail (failure);
        }

        bool fail (const juce::String& reason)
        {
            const std::lock_guard<std::mutex> guard (failureLock);

            if (! failed.exchange (true))
                failure = reason;

            return false;
        }

        bool shouldEnd() const   { return failed.load() || stopped.load(); }

        //==============================================================================
        // Every folder that an entry names or lies in, made once, before any
        // file, so that the workers and the links only ever open folders.
        bool makeFolders()
        {
            std::set<juce::String> made;

            for (const auto& entry : entries)
            {
                if (shouldEnd())
                    return false;

                const auto depth = entry.kind == CheckedEntry::Kind::folder ? entry.path.size() : entry.path.size() - 1;

                if (depth <= 0 || ! made.insert (entry.path.joinIntoString ("/", 0, depth)).second)
                    continue;

                if (! openFolder (root, entry.path, depth, true).isOpen())
                    return fail (couldNotWrite (entry));
            }

            return true;
        }

        bool plan()
        {
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const auto& entry = entries[i];

                if (entry.kind != CheckedEntry::Kind::file)
                    continue;

                if (entry.path.isEmpty())
                    return fail (damaged);

                if (entry.encrypted || (entry.method != stored && entry.method != deflated))
                    return fail ("an entry is packed in a way this installer can't read (" + shownName (entry.name) + ").");

                if (entry.method == stored && entry.compressedSize != entry.size)
                    return fail (damaged);

                if (i < earlyCopies.size() && earlyCopies[i].file != juce::File())
                {
                    tasks.push_back ({ &entry, 0, entry.size, Task::Kind::earlyCopy, 0, &earlyCopies[i] });
                    continue;
                }

                if (entry.method == deflated || entry.size <= pieceBytes)
                {
                    tasks.push_back ({ &entry, 0, entry.size, Task::Kind::wholeFile });
                    continue;
                }

                // Pieces may be written in any order, so their file exists
                // before any of them starts.
                if (! createFile (root, entry).isOpen())
                    return fail (couldNotWrite (entry));

                // The digest is the longest task of the file, so it is taken first.
                tasks.push_back ({ &entry, 0, entry.size, Task::Kind::digest });

                for (juce::int64 start = 0; start < entry.size; start += pieceBytes)
                    tasks.push_back ({ &entry, start, juce::jmin (pieceBytes, entry.size - start), Task::Kind::piece });
            }

            return true;
        }

        //==============================================================================
        void runWorkers()
        {
            const auto workers = juce::jlimit (1u, mostWorkers, std::thread::hardware_concurrency());
            std::vector<std::thread> helpers;

            for (unsigned i = 1; i < workers && i < tasks.size(); ++i)
            {
                try
                {
                    helpers.emplace_back ([this] { work(); });
                }
                catch (const std::system_error&)
                {
                    break; // fewer workers do the same work
                }
            }

            work();

            for (auto& helper : helpers)
                helper.join();
        }

        void work()
        {
            Buffers buffers;

            for (auto next = nextTask++; next < tasks.size() && ! shouldEnd(); next = nextTask++)
                runTask (tasks[next], buffers);
        }

        juce::String& digestOf (const CheckedEntry& entry)
        {
            return digests[static_cast<size_t> (&entry - entries.data())];
        }

        bool runTask (Task& task, Buffers& buffers)
        {
            if (task.kind == Task::Kind::digest)
                return takeDigest (task, buffers.data);

            const auto& entry = *task.entry;

            if (task.kind == Task::Kind::earlyCopy)
                return adopt (entry, *task.earlyCopy);

            const auto file = task.isPiece() ? openFile (root, entry, O_WRONLY) : createFile (root, entry);

            if (! file.isOpen())
                return fail (couldNotWrite (entry));

            // A piece's bytes are only part of the file: its digest is a
            // task of its own.
            std::optional<Sha256> digest;

            if (! task.isPiece())
                digest.emplace();

            const auto written = entry.method == stored ? copy (file.get(), task, buffers.data, digest)
                                                        : inflate (file.get(), entry, task.crc, buffers, *digest);

            if (! written)
                return false;

            if (digest.has_value())
                digestOf (entry) = digest->finishAsHex();

            // The install syncs every placed file before it calls itself
            // done; starting each file's write-back now leaves that sync
            // little to wait for.
            Platform::startWriteBack (file.get());

            if (task.isPiece())
                return true;

            if (task.crc != entry.crc)
                return fail (damaged);

            if (::fchmod (file.get(), static_cast<mode_t> (entry.mode)) != 0)
                return fail (couldNotWrite (entry));

            return true;
        }

        // A hard link cannot replace anything, so the copy only ever
        // lands as a new file at the checked place.
        bool adopt (const CheckedEntry& entry, const EarlyCopy& earlyCopy)
        {
            const auto folder = openFolder (root, entry.path, entry.path.size() - 1);
            const auto* copy = earlyCopy.file.getFullPathName().toRawUTF8();

            if (! folder.isOpen() || ::linkat (AT_FDCWD, copy, folder.get(), entry.path[entry.path.size() - 1].toRawUTF8(), 0) != 0)
                return fail (couldNotWrite (entry));

            ::unlink (copy);
            const auto file = openFile (root, entry, O_RDONLY);

            if (! file.isOpen() || ::fchmod (file.get(), static_cast<mode_t> (entry.mode)) != 0)
                return fail (couldNotWrite (entry));

            digestOf (entry) = earlyCopy.sha256;
            return true;
        }

        bool copy (int file, Task& task, std::vector<unsigned char>& buffer, std::optional<Sha256>& digest)
        {
            const auto& entry = *task.entry;
            juce::uint32 crc = 0;

            for (auto position = task.start; position < task.start + task.length; )
            {
                if (shouldEnd())
                    return false;

                const auto size = static_cast<size_t> (juce::jmin<juce::int64> (static_cast<juce::int64> (buffer.size()),
                                                                                   task.start + task.length - position));

                if (! readFully (archive, buffer.data(), size, entry.dataOffset + position))
                    return fail (damaged);

                if (! writeFully (file, buffer.data(), size, position))
                    return fail (couldNotWrite (entry));

                if (digest.has_value())
                    digest->add (buffer.data(), size);

                crc = crcOf (crc, buffer.data(), size);
                position += static_cast<juce::int64> (size);
            }

            task.crc = crc;
            return true;
        }

        // What comes out is counted as it is written: an entry that would
        // inflate past its declared size is stopped there.
        bool inflate (int file, const CheckedEntry& entry, juce::uint32& crc, Buffers& buffers, Sha256& digest)
        {
            Inflater inflater;
            auto& stream = inflater.stream;
            juce::int64 read = 0, written = 0;
            auto status = Z_OK;
            crc = 0;

            if (! inflater.ok)
                return fail (damaged);

            while (status != Z_STREAM_END)
            {
                if (shouldEnd())
                    return false;

                // Once the input is all read, inflate may still hold output
                // back; with nothing more to give, it says so as an error.
                if (stream.avail_in == 0 && read < entry.compressedSize)
                {
                    const auto size = static_cast<size_t> (juce::jmin<juce::int64> (static_cast<juce::int64> (buffers.compressed.size()),
                                                                                       entry.compressedSize - read));

                    if (! readFully (archive, buffers.compressed.data(), size, entry.dataOffset + read))
                        return fail (damaged);

                    stream.next_in = buffers.compressed.data();
                    stream.avail_in = static_cast<uInt> (size);
                    read += static_cast<juce::int64> (size);
                }

                stream.next_out = buffers.data.data();
                stream.avail_out = static_cast<uInt> (buffers.data.size());
                status = ::inflate (&stream, Z_NO_FLUSH);

                if (status != Z_OK && status != Z_STREAM_END)
                    return fail (damaged);

                const auto produced = buffers.data.size() - stream.avail_out;

                if (written + static_cast<juce::int64> (produced) > entry.size)
                    return fail (tooBig);

                if (! writeFully (file, buffers.data.data(), produced, written))
                    return fail (couldNotWrite (entry));

                digest.add (buffers.data.data(), produced);
                crc = crcOf (crc, buffers.data.data(), produced);
                written += static_cast<juce::int64> (produced);
            }

            return written == entry.size || fail (damaged);
        }

        // The stored bytes are the file's bytes: the pieces' checksums,
        // combined, hold them to the entry's checksum.
        bool takeDigest (const Task& task, std::vector<unsigned char>& buffer)
        {
            const auto& entry = *task.entry;
            Sha256 digest;

            for (juce::int64 position = 0; position < entry.size; )
            {
                if (shouldEnd())
                    return false;

                const auto size = static_cast<size_t> (juce::jmin<juce::int64> (static_cast<juce::int64> (buffer.size()),
                                                                                   entry.size - position));

                if (! readFully (archive, buffer.data(), size, entry.dataOffset + position))
                    return fail (damaged);

                digest.add (buffer.data(), size);
                position += static_cast<juce::int64> (size);
            }

            digestOf (entry) = digest.finishAsHex();
            return true;
        }

        //==============================================================================
        // A cut file's checksum is put together from its pieces', in order.
        bool finishPieces()
        {
            for (size_t i = 0; i < tasks.size(); )
            {
                const auto& entry = *tasks[i].entry;

                if (! tasks[i].isPiece())
                {
                    ++i;
                    continue;
                }

                uLong crc = 0;

                for (; i < tasks.size() && tasks[i].entry == &entry && tasks[i].isPiece(); ++i)
                    crc = ::crc32_combine (crc, tasks[i].crc, static_cast<z_off_t> (tasks[i].length));

                if (static_cast<juce::uint32> (crc) != entry.crc)
                    return fail (damaged);

                const auto file = openFile (root, entry, O_RDONLY);

                if (! file.isOpen() || ::fchmod (file.get(), static_cast<mode_t> (entry.mode)) != 0)
                    return fail (couldNotWrite (entry));
            }

            return true;
        }

        bool setFolderModes()
        {
            for (const auto& entry : entries)
            {
                if (entry.kind != CheckedEntry::Kind::folder || entry.path.isEmpty())
                    continue;

                const auto folder = openFolder (root, entry.path, entry.path.size());

                if (! folder.isOpen() || ::fchmod (folder.get(), static_cast<mode_t> (entry.mode)) != 0)
                    return fail (couldNotWrite (entry));
            }

            return true;
        }

        // Links come last, once nothing more is written below any folder.
        bool makeLinks()
        {
            for (const auto& entry : entries)
            {
                if (entry.kind != CheckedEntry::Kind::link)
                    continue;

                if (entry.path.isEmpty())
                    return fail (damaged);

                const auto folder = openFolder (root, entry.path, entry.path.size() - 1);

                if (! folder.isOpen()
                    || ::symlinkat (entry.linkTarget.toRawUTF8(), folder.get(), entry.path[entry.path.size() - 1].toRawUTF8()) != 0)
                    return fail (couldNotWrite (entry));
            }

            return true;
        }

        const int archive;
        const int root;
        const std::vector<CheckedEntry>& entries;
        const std::vector<EarlyCopy>& earlyCopies;
        const std::atomic<bool>& stopped;
        std::vector<juce::String>& digests;

        std::vector<Task> tasks;
        std::atomic<size_t> nextTask { 0 };
        std::atomic<bool> failed { false };
        mutable std::mutex failureLock;
        juce::String failure;
    };
}

ArchiveUnpacker::ArchiveUnpacker (juce::File archiveToUnpack, const CheckedArchive& checkedArchive, juce::File folder,
                                  std::vector<EarlyCopy> copiesOfEntries)
    : archive (std::move (archiveToUnpack)), checked (checkedArchive), destination (std::move (folder)),
      earlyCopies (std::move (copiesOfEntries))
{
}

juce::Result ArchiveUnpacker::unpack()
{
    const FileHandle source (::open (archive.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

    if (! source.isOpen())
        return juce::Result::fail (damaged);

    const auto path = destination.getFullPathName().toRawUTF8();

    if (::mkdir (path, 0700) != 0)
        return juce::Result::fail ("couldn't make the folder to unpack into (" + juce::String (std::strerror (errno)) + ").");

    const FileHandle root (::open (path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (! root.isOpen())
        return juce::Result::fail ("couldn't make the folder to unpack into (" + juce::String (std::strerror (errno)) + ").");

    return Unpack (source.get(), root.get(), checked.entries, earlyCopies, stopped, digests).run();
}
