#include "install/ArchiveCheck.h"
#include "common/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <map>

namespace
{
    constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
    constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
    constexpr juce::uint32 zip64EndSignature = 0x06064b50;
    constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
    constexpr juce::uint32 localHeaderSignature = 0x04034b50;

    constexpr juce::int64 oneGiB = juce::int64 (1) << 30;
    constexpr juce::int64 largestSizeRatio = 100;
    constexpr juce::int64 longestLinkTarget = 4096;

    juce::uint16 u16 (const juce::uint8* p) { return static_cast<juce::uint16> (p[0] | (p[1] << 8)); }
    juce::uint32 u32 (const juce::uint8* p) { return u16 (p) | (static_cast<juce::uint32> (u16 (p + 2)) << 16); }
    juce::uint64 u64 (const juce::uint8* p) { return u32 (p) | (static_cast<juce::uint64> (u32 (p + 4)) << 32); }

    struct Entry
    {
        juce::String name;
        juce::int64 compressedSize = 0;
        juce::int64 size = 0;
        juce::int64 localHeaderOffset = 0;
        int method = 0;
        bool encrypted = false;
        juce::uint32 crc = 0;
        juce::uint32 fileType = 0;
        int mode = 0;
    };

    constexpr juce::uint32 fileTypeMask = 0170000, symbolicLink = 0120000, folderType = 0040000;

    struct Directory
    {
        juce::int64 offset = 0;
        juce::int64 size = 0;
        juce::int64 entries = 0;
    };

    bool readAt (juce::FileInputStream& in, juce::int64 position, void* into, int size)
    {
        return in.setPosition (position) && in.read (into, size) == size;
    }

    // The end record sits in the last 22 bytes plus at most a 65,535-byte comment.
    juce::int64 findEndRecord (juce::FileInputStream& in, juce::int64 fileSize)
    {
        const auto tailSize = static_cast<int> (juce::jmin<juce::int64> (fileSize, 22 + 65535));
        juce::HeapBlock<juce::uint8> tail (static_cast<size_t> (tailSize));

        if (! readAt (in, fileSize - tailSize, tail, tailSize))
            return -1;

        for (auto i = tailSize - 22; i >= 0; --i)
            if (u32 (tail + i) == endOfDirectorySignature)
                return fileSize - tailSize + i;

        return -1;
    }

    bool readDirectory (juce::FileInputStream& in, juce::int64 fileSize, Directory& directory)
    {
        const auto endRecord = findEndRecord (in, fileSize);
        juce::uint8 end[22];

        if (endRecord < 0 || ! readAt (in, endRecord, end, sizeof (end)))
            return false;

        directory = { u32 (end + 16), u32 (end + 12), u16 (end + 10) };

        juce::uint8 locator[20];

        if (endRecord >= 20 && readAt (in, endRecord - 20, locator, sizeof (locator))
            && u32 (locator) == zip64LocatorSignature)
        {
            juce::uint8 end64[56];

            if (! readAt (in, static_cast<juce::int64> (u64 (locator + 8)), end64, sizeof (end64))
                || u32 (end64) != zip64EndSignature)
                return false;

            directory = { static_cast<juce::int64> (u64 (end64 + 48)),
                          static_cast<juce::int64> (u64 (end64 + 40)),
                          static_cast<juce::int64> (u64 (end64 + 32)) };
        }

        return directory.offset >= 0 && directory.size >= 0 && directory.entries >= 0
            && directory.offset + directory.size <= fileSize;
    }

    // Sizes and offsets too large for their 32-bit fields are in the ZIP64
    // extra field, in this order, and only those that overflowed.
    void applyZip64Extra (const juce::MemoryBlock& extra, Entry& entry)
    {
        const auto* p = static_cast<const juce::uint8*> (extra.getData());
        const auto* end = p + extra.getSize();

        while (end - p >= 4)
        {
            const auto id = u16 (p);
            const auto length = u16 (p + 2);
            const auto* field = p + 4;

            if (end - field < length)
                return;

            if (id == 0x0001)
            {
                const auto* value = field;
                const auto* valuesEnd = field + length;

                for (auto* size : { &entry.size, &entry.compressedSize, &entry.localHeaderOffset })
                    if (*size == 0xffffffff && valuesEnd - value >= 8)
                    {
                        *size = static_cast<juce::int64> (u64 (value));
                        value += 8;
                    }
            }

            p = field + length;
        }
    }

    bool readEntry (juce::InputStream& in, Entry& entry)
    {
        juce::uint8 header[46];

        if (in.read (header, sizeof (header)) != sizeof (header) || u32 (header) != directoryEntrySignature)
            return false;

        const auto nameLength = u16 (header + 28);
        const auto extraLength = u16 (header + 30);
        const auto commentLength = u16 (header + 32);

        juce::MemoryBlock name, extra, comment;

        if (in.readIntoMemoryBlock (name, nameLength) != nameLength
            || in.readIntoMemoryBlock (extra, extraLength) != extraLength
            || in.readIntoMemoryBlock (comment, commentLength) != commentLength)
            return false;

        if (! textFromUtf8 (name.getData(), name.getSize(), entry.name))
            return false;

        // Only archives made on a Unix-like system (the Mac among them)
        // carry permissions; others get the usual ones.
        constexpr int madeOnUnix = 3;
        const auto attributes = u32 (header + 38) >> 16;
        const auto carriesMode = (header[5] == madeOnUnix && attributes != 0);

        entry.method = u16 (header + 10);
        entry.encrypted = (u16 (header + 8) & 1) != 0;
        entry.crc = u32 (header + 16);
        entry.compressedSize = u32 (header + 20);
        entry.size = u32 (header + 24);
        entry.localHeaderOffset = u32 (header + 42);
        entry.fileType = attributes & fileTypeMask;
        entry.mode = carriesMode ? static_cast<int> (attributes & 0777) : -1;
        applyZip64Extra (extra, entry);

        // A NUL inside a name would cut it short for the unpacker.
        return std::memchr (name.getData(), 0, name.getSize()) == nullptr;
    }

    /** Where an entry's bytes begin, after its local header; -1 when that
        header is missing or the bytes run past the archive's end. */
    juce::int64 dataOffsetOf (juce::FileInputStream& in, const Entry& entry, juce::int64 archiveSize)
    {
        juce::uint8 header[30];

        if (entry.localHeaderOffset < 0 || entry.compressedSize < 0
            || ! readAt (in, entry.localHeaderOffset, header, sizeof (header))
            || u32 (header) != localHeaderSignature)
            return -1;

        const auto offset = entry.localHeaderOffset + 30 + u16 (header + 26) + u16 (header + 28);
        return entry.compressedSize <= archiveSize - offset ? offset : -1;
    }

    juce::String readLinkTarget (juce::FileInputStream& in, const Entry& link, juce::int64 dataOffset)
    {
        if (link.compressedSize > longestLinkTarget || link.size > longestLinkTarget)
            return {};

        juce::SubregionStream data (&in, dataOffset, link.compressedSize, false);
        juce::MemoryBlock target;

        if (link.method == 0)
            data.readIntoMemoryBlock (target);
        else if (link.method == 8)
            juce::GZIPDecompressorInputStream (&data, false, juce::GZIPDecompressorInputStream::deflateFormat, link.size)
                .readIntoMemoryBlock (target, longestLinkTarget);
        else
            return {};

        // Empty, and so refused, when it is not UTF-8.
        juce::String text;
        textFromUtf8 (target.getData(), target.getSize(), text);
        return text;
    }

    /** The path's components with empty and "." ones dropped, or nothing when
        it is absolute or has a ".." component. */
    std::optional<juce::StringArray> containedComponents (const juce::String& path)
    {
        if (path.startsWithChar ('/') || path.startsWithChar ('\\'))
            return std::nullopt;

        juce::StringArray components;
        components.addTokens (path, "/\\", "");
        components.removeEmptyStrings();
        components.removeString (".");

        if (components.contains (".."))
            return std::nullopt;

        return components;
    }

    // Paths are compared ignoring case, as the Mac's file system does, so that
    // "Link/x" counts as written through a link named "link".
    juce::String key (const juce::StringArray& components, int count = -1)
    {
        return components.joinIntoString ("/", 0, count).toLowerCase();
    }

    // Each link of the archive, by its key, with its target.
    using Links = std::map<juce::String, juce::String>;

    bool liesBelowLink (const juce::StringArray& components, const Links& links)
    {
        for (int depth = 1; depth < components.size(); ++depth)
            if (links.count (key (components, depth)) > 0)
                return true;

        return false;
    }

    // As many links as the Mac follows in one path before it gives up.
    constexpr int mostLinksFollowed = 32;

    enum class LinkEnd { inside, outside, loop };

    juce::StringArray stepsOf (const juce::String& path)
    {
        juce::StringArray steps;
        steps.addTokens (path, "/\\", "");
        steps.removeEmptyStrings();
        return steps;
    }

    bool isAbsoluteOrEmpty (const juce::String& target)
    {
        return target.isEmpty() || target.startsWithChar ('/') || target.startsWithChar ('\\');
    }

    /** Follows a link's target from the folder holding the link, step by step,
        as the system will once the package is unpacked: a step that meets
        another link of the package continues from that link's own target.
        Frameworks chain links this way (Engine -> Versions/Current/Engine,
        Current -> A). Sets resolved to where the path arrives; outside when
        a target is absolute or climbs above the package's top. */
    LinkEnd resolveLink (const juce::StringArray& linkPath, const juce::String& target, const Links& links,
                         juce::StringArray& resolved)
    {
        if (isAbsoluteOrEmpty (target))
            return LinkEnd::outside;

        resolved = linkPath;
        resolved.remove (resolved.size() - 1);

        auto pending = stepsOf (target);
        auto followed = 0;

        while (! pending.isEmpty())
        {
            const auto step = pending[0];
            pending.remove (0);

            if (step == ".")
                continue;

            if (step == "..")
            {
                if (resolved.isEmpty())
                    return LinkEnd::outside;

                resolved.remove (resolved.size() - 1);
                continue;
            }

            resolved.add (step);
            const auto link = links.find (key (resolved));

            if (link == links.end())
                continue;

            if (++followed > mostLinksFollowed)
                return LinkEnd::loop;

            if (isAbsoluteOrEmpty (link->second))
                return LinkEnd::outside;

            resolved.remove (resolved.size() - 1);
            auto next = stepsOf (link->second);
            next.addArray (pending);
            pending = next;
        }

        return LinkEnd::inside;
    }

    /** A link inside a bundle must lead somewhere in that same bundle, so
        that moving the bundle into place keeps it whole; one at the top may
        lead anywhere in the package. */
    LinkEnd whereLinkLeads (const juce::StringArray& linkPath, const juce::String& target, const Links& links)
    {
        juce::StringArray resolved;
        const auto end = resolveLink (linkPath, target, links, resolved);

        if (end != LinkEnd::inside || linkPath.size() < 2)
            return end;

        return ! resolved.isEmpty() && key (resolved, 1) == key (linkPath, 1) ? LinkEnd::inside
                                                                               : LinkEnd::outside;
    }

    CheckedEntry::Kind kindOf (const Entry& entry)
    {
        if (entry.fileType == symbolicLink)
            return CheckedEntry::Kind::link;

        if (entry.fileType == folderType || entry.name.endsWithChar ('/') || entry.name.endsWithChar ('\\'))
            return CheckedEntry::Kind::folder;

        return CheckedEntry::Kind::file;
    }

    CheckedEntry checkedEntryFor (const Entry& entry, const juce::StringArray& path, juce::int64 dataOffset)
    {
        const auto kind = kindOf (entry);
        const auto usualMode = kind == CheckedEntry::Kind::folder ? 0755 : 0644;

        return { entry.name, path, kind, entry.method, entry.encrypted, dataOffset, entry.compressedSize,
                 entry.size, entry.crc, entry.mode >= 0 ? entry.mode : usualMode, {} };
    }

    juce::Result checkEntries (juce::FileInputStream& in, juce::int64 archiveSize, const std::vector<Entry>& entries,
                               std::vector<CheckedEntry>& checked)
    {
        Links links;

        for (const auto& entry : entries)
        {
            const auto components = containedComponents (entry.name);

            if (! components)
                return juce::Result::fail ("an entry points outside the package (" + entry.name + ").");

            const auto dataOffset = dataOffsetOf (in, entry, archiveSize);

            if (dataOffset < 0)
                return juce::Result::fail ("the archive is damaged.");

            checked.push_back (checkedEntryFor (entry, *components, dataOffset));

            if (checked.back().kind == CheckedEntry::Kind::link)
                links[key (*components)] = checked.back().linkTarget = readLinkTarget (in, entry, dataOffset);
        }

        for (const auto& entry : checked)
        {
            if (liesBelowLink (entry.path, links))
                return juce::Result::fail ("an entry is written through a link (" + entry.name + ").");

            if (entry.kind != CheckedEntry::Kind::link)
                continue;

            const auto end = whereLinkLeads (entry.path, entry.linkTarget, links);

            if (end == LinkEnd::outside)
                return juce::Result::fail ("a link points outside the package (" + entry.name + ").");

            if (end == LinkEnd::loop)
                return juce::Result::fail ("its links go round in a loop (" + entry.name + ").");
        }

        return juce::Result::ok();
    }
}

bool CheckedArchive::carriesResourceForks() const
{
    return std::any_of (entries.begin(), entries.end(), [] (const CheckedEntry& entry)
                        {
                            return entry.path[0].equalsIgnoreCase ("__MACOSX")
                                || entry.path[entry.path.size() - 1].startsWith ("._");
                        });
}

juce::Result checkArchive (const juce::File& archive)
{
    CheckedArchive checked;
    return checkArchive (archive, checked);
}

juce::Result checkArchive (const juce::File& archive, CheckedArchive& checked)
{
    const auto damaged = juce::Result::fail ("the archive is damaged.");
    juce::FileInputStream in (archive);
    const auto archiveSize = archive.getSize();
    Directory directory;

    if (! in.openedOk() || ! readDirectory (in, archiveSize, directory))
        return damaged;

    std::vector<Entry> entries;
    juce::int64 total = 0;

    {
        juce::SubregionStream region (&in, directory.offset, directory.size, false);
        juce::BufferedInputStream listing (region, 65536);

        for (juce::int64 i = 0; i < directory.entries; ++i)
        {
            Entry entry;

            if (! readEntry (listing, entry) || entry.size < 0)
                return damaged;

            total = entry.size > std::numeric_limits<juce::int64>::max() - total
                  ? std::numeric_limits<juce::int64>::max()
                  : total + entry.size;
            entries.push_back (entry);
        }
    }

    if (total > oneGiB && total / largestSizeRatio > archiveSize)
        return juce::Result::fail ("it would unpack to " + juce::File::descriptionOfSizeInBytes (total)
                                   + " from " + juce::File::descriptionOfSizeInBytes (archiveSize) + ".");

    checked = {};
    checked.declaredTotal = total;
    return checkEntries (in, archiveSize, entries, checked.entries);
}
