#include "install/ArchiveCheck.h"
#include "common/EscapedText.h"
#include "common/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
    constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
    constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
    constexpr juce::uint32 zip64EndSignature = 0x06064b50;
    constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
    constexpr juce::uint32 localHeaderSignature = 0x04034b50;

    constexpr int endRecordSize = 22, zip64LocatorSize = 20, zip64EndSize = 56;
    constexpr int directoryEntrySize = 46, localHeaderSize = 30;

    constexpr juce::int64 oneGiB = juce::int64 (1) << 30;
    constexpr juce::int64 largestSizeRatio = 100;
    constexpr juce::int64 longestLinkTarget = 4096;

    // Far beyond any real bundle (the deepest frameworks nest a dozen
    // folders), and short enough that every path fits the Mac's 1,024-byte
    // limit below the home folder.
    constexpr int mostComponents = 100;
    constexpr int longestName = 800;
    constexpr int mostNodes = 250000;

    // What a folder takes on the disk, counted against the size limits.
    constexpr juce::int64 folderBytes = 4096;

    // Steps taken following all of the links of a package: a framework's
    // links take a handful each.
    constexpr int mostLinkSteps = 1000000;

    // As many links as the Mac follows in one path before it gives up.
    constexpr int mostLinksFollowed = 32;

    juce::uint16 u16 (const juce::uint8* p) { return static_cast<juce::uint16> (p[0] | (p[1] << 8)); }
    juce::uint32 u32 (const juce::uint8* p) { return u16 (p) | (static_cast<juce::uint32> (u16 (p + 2)) << 16); }
    juce::uint64 u64 (const juce::uint8* p) { return u32 (p) | (static_cast<juce::uint64> (u32 (p + 4)) << 32); }

    const juce::String damagedReason { "the archive is damaged." };
    const juce::String stoppedReason { "it was stopped." };

    juce::Result failWith (const juce::String& reason)   { return juce::Result::fail (reason); }

    juce::Result failFor (const juce::String& what, const juce::String& name)
    {
        return juce::Result::fail (what + " (" + shownName (name) + ").");
    }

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
        return position >= 0 && in.setPosition (position) && in.read (into, size) == size;
    }

    // The end record sits in the last 22 bytes plus at most a 65,535-byte
    // comment, which must run exactly to the end of the file: a record's
    // signature that turns up inside a comment is not the end record.
    juce::int64 findEndRecord (juce::FileInputStream& in, juce::int64 fileSize)
    {
        const auto tailSize = static_cast<int> (juce::jmin<juce::int64> (fileSize, endRecordSize + 65535));
        juce::HeapBlock<juce::uint8> tail (static_cast<size_t> (tailSize));

        if (! readAt (in, fileSize - tailSize, tail, tailSize))
            return -1;

        for (auto i = tailSize - endRecordSize; i >= 0; --i)
            if (u32 (tail + i) == endOfDirectorySignature && i + endRecordSize + u16 (tail + i + 20) == tailSize)
                return fileSize - tailSize + i;

        return -1;
    }

    /** A field of the regular end record and its counterpart in the ZIP64
        one: the 64-bit value counts only where the regular field is at its
        maximum, and must agree with it everywhere else, so that readers
        that look at either record read the same directory. */
    bool agree (juce::uint64 regular, juce::uint64 largest, juce::uint64 wide, juce::int64& value)
    {
        if (regular != largest && regular != wide)
            return false;

        value = static_cast<juce::int64> (regular == largest ? wide : regular);
        return value >= 0;
    }

    bool readZip64End (juce::FileInputStream& in, juce::int64 locatorAt, const juce::uint8* end,
                       Directory& directory, juce::int64& directoryEnd)
    {
        juce::uint8 locator[zip64LocatorSize], end64[zip64EndSize];

        if (! readAt (in, locatorAt, locator, sizeof (locator)) || u32 (locator + 4) != 0 || u32 (locator + 16) != 1)
            return false;

        const auto at = static_cast<juce::int64> (u64 (locator + 8));

        if (at < 0 || at > locatorAt - zip64EndSize || ! readAt (in, at, end64, sizeof (end64))
            || u32 (end64) != zip64EndSignature
            || u64 (end64 + 4) != static_cast<juce::uint64> (locatorAt - at - 12))
            return false;

        juce::int64 disk = 0, directoryDisk = 0, onThisDisk = 0;
        directoryEnd = at;

        return agree (u16 (end + 4), 0xffff, u32 (end64 + 16), disk)
            && agree (u16 (end + 6), 0xffff, u32 (end64 + 20), directoryDisk)
            && agree (u16 (end + 8), 0xffff, u64 (end64 + 24), onThisDisk)
            && agree (u16 (end + 10), 0xffff, u64 (end64 + 32), directory.entries)
            && agree (u32 (end + 12), 0xffffffff, u64 (end64 + 40), directory.size)
            && agree (u32 (end + 16), 0xffffffff, u64 (end64 + 48), directory.offset)
            && disk == 0 && directoryDisk == 0 && onThisDisk == directory.entries;
    }

    /** The central directory, which must end exactly where the end records
        begin; anything between would be entries that one reader sees and
        another does not. */
    bool readDirectory (juce::FileInputStream& in, juce::int64 fileSize, Directory& directory)
    {
        const auto endRecord = findEndRecord (in, fileSize);
        juce::uint8 end[endRecordSize], locator[4];

        if (endRecord < 0 || ! readAt (in, endRecord, end, sizeof (end)))
            return false;

        auto directoryEnd = endRecord;
        const auto locatorAt = endRecord - zip64LocatorSize;

        if (locatorAt >= 0 && readAt (in, locatorAt, locator, sizeof (locator)) && u32 (locator) == zip64LocatorSignature)
        {
            if (! readZip64End (in, locatorAt, end, directory, directoryEnd))
                return false;
        }
        else
        {
            directory = { u32 (end + 16), u32 (end + 12), u16 (end + 10) };

            if (u16 (end + 4) != 0 || u16 (end + 6) != 0 || u16 (end + 8) != u16 (end + 10))
                return false;
        }

        return directory.offset <= directoryEnd && directory.size == directoryEnd - directory.offset;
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

    enum class Read { ok, damaged, tooLong };

    Read readEntry (juce::InputStream& in, Entry& entry)
    {
        juce::uint8 header[directoryEntrySize];

        if (in.read (header, sizeof (header)) != sizeof (header) || u32 (header) != directoryEntrySignature)
            return Read::damaged;

        const auto nameLength = u16 (header + 28);
        const auto extraLength = u16 (header + 30);
        const auto commentLength = u16 (header + 32);

        juce::MemoryBlock name, extra, comment;

        if (in.readIntoMemoryBlock (name, nameLength) != nameLength
            || in.readIntoMemoryBlock (extra, extraLength) != extraLength
            || in.readIntoMemoryBlock (comment, commentLength) != commentLength)
            return Read::damaged;

        // A NUL inside a name would cut it short for the unpacker.
        if (nameLength == 0 || std::memchr (name.getData(), 0, name.getSize()) != nullptr
            || ! textFromUtf8 (name.getData(), name.getSize(), entry.name))
            return Read::damaged;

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

        if (entry.size < 0 || entry.compressedSize < 0 || entry.localHeaderOffset < 0)
            return Read::damaged;

        return nameLength > longestName ? Read::tooLong : Read::ok;
    }

    /** Where an entry's bytes begin, after its local header; -1 when that
        header is missing or the bytes run past the end of the archive's
        data, which is where its central directory begins. */
    juce::int64 dataOffsetOf (juce::FileInputStream& in, const Entry& entry, juce::int64 dataEnd)
    {
        juce::uint8 header[localHeaderSize];

        if (entry.localHeaderOffset > dataEnd - localHeaderSize
            || ! readAt (in, entry.localHeaderOffset, header, sizeof (header))
            || u32 (header) != localHeaderSignature)
            return -1;

        const auto offset = entry.localHeaderOffset + localHeaderSize + u16 (header + 26) + u16 (header + 28);
        return offset <= dataEnd && entry.compressedSize <= dataEnd - offset ? offset : -1;
    }

    juce::String readLinkTarget (juce::FileInputStream& in, const CheckedEntry& link)
    {
        if (link.compressedSize > longestLinkTarget || link.size > longestLinkTarget)
            return {};

        juce::SubregionStream data (&in, link.dataOffset, link.compressedSize, false);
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

    juce::StringArray stepsOf (const juce::String& path)
    {
        juce::StringArray steps;
        steps.addTokens (path, "/\\", "");
        steps.removeEmptyStrings();
        return steps;
    }

    /** The path's components with empty and "." ones dropped, or nothing when
        it is absolute or has a ".." component. */
    std::optional<juce::StringArray> containedComponents (const juce::String& path)
    {
        if (path.startsWithChar ('/') || path.startsWithChar ('\\'))
            return std::nullopt;

        auto components = stepsOf (path);
        components.removeString (".");

        if (components.contains (".."))
            return std::nullopt;

        return components;
    }

    void addReversed (juce::StringArray& to, const juce::StringArray& steps)
    {
        for (auto i = steps.size(); --i >= 0;)
            to.add (steps[i]);
    }

    bool isAbsoluteOrEmpty (const juce::String& target)
    {
        return target.isEmpty() || target.startsWithChar ('/') || target.startsWithChar ('\\');
    }

    CheckedEntry::Kind kindOf (const Entry& entry)
    {
        if (entry.fileType == symbolicLink)
            return CheckedEntry::Kind::link;

        if (entry.fileType == folderType || entry.name.endsWithChar ('/') || entry.name.endsWithChar ('\\'))
            return CheckedEntry::Kind::folder;

        return CheckedEntry::Kind::file;
    }

    // Nothing placed is writable by anyone but its owner, nor set-id: only
    // whether a file is executable is taken from the archive.
    int safeModeOf (CheckedEntry::Kind kind, int mode)
    {
        if (kind == CheckedEntry::Kind::file)
            return mode > 0 && (mode & 0111) != 0 ? 0755 : 0644;

        return 0755;
    }

    enum class LinkEnd { inside, outside, loop, tooLong };

    //==============================================================================
    /** One reading of an archive, from its end records to its links. */
    class ArchiveReading final
    {
    public:
        ArchiveReading (juce::FileInputStream& input, juce::int64 archiveSize, const std::function<bool()>& stopAsked,
                        CheckedArchive& result)
            : in (input), size (archiveSize), shouldStop (stopAsked), checked (result)
        {
        }

        juce::Result read()
        {
            Directory directory;

            if (! readDirectory (in, size, directory))
                return failWith (damagedReason);

            if (directory.entries > mostNodes)
                return tooMany();

            std::vector<Entry> entries;

            if (const auto listed = readListing (directory, entries); listed.failed())
                return listed;

            auto result = checkData (entries, directory.offset);

            if (result.wasOk())
                result = buildTree (entries);

            if (result.wasOk())
                result = checkTotal();

            return result.wasOk() ? checkLinks() : result;
        }

    private:
        bool stopped() const   { return shouldStop != nullptr && shouldStop(); }

        juce::Result tooMany() const
        {
            return failWith ("it holds more than " + juce::String (mostNodes) + " files and folders.");
        }

        // The stated count must read the directory exactly to its end: a
        // count that wrapped round, or entries hidden after the last one
        // counted, would be read one way here and another by an unpacker.
        juce::Result readListing (const Directory& directory, std::vector<Entry>& entries)
        {
            juce::SubregionStream region (&in, directory.offset, directory.size, false);
            juce::BufferedInputStream listing (region, 65536);

            for (juce::int64 i = 0; i < directory.entries; ++i)
            {
                if (stopped())
                    return failWith (stoppedReason);

                Entry entry;
                const auto read = readEntry (listing, entry);

                if (read == Read::damaged)
                    return failWith (damagedReason);

                if (read == Read::tooLong)
                    return failFor ("an entry's name is too long", entry.name);

                entries.push_back (entry);
            }

            return listing.getPosition() == directory.size ? juce::Result::ok() : failWith (damagedReason);
        }

        // Each entry's local header and bytes lie before the directory and
        // apart from every other entry's: entries that share their bytes
        // would unpack to far more than the archive holds.
        juce::Result checkData (const std::vector<Entry>& entries, juce::int64 dataEnd)
        {
            std::vector<std::pair<juce::int64, juce::int64>> ranges;

            for (const auto& entry : entries)
            {
                if (stopped())
                    return failWith (stoppedReason);

                const auto dataOffset = dataOffsetOf (in, entry, dataEnd);

                if (dataOffset < 0)
                    return failWith (damagedReason);

                dataOffsets.push_back (dataOffset);
                ranges.emplace_back (entry.localHeaderOffset, dataOffset + entry.compressedSize);
            }

            std::sort (ranges.begin(), ranges.end());

            for (size_t i = 1; i < ranges.size(); ++i)
                if (ranges[i].first < ranges[i - 1].second)
                    return failWith ("its entries share their data.");

            return juce::Result::ok();
        }

        juce::Result buildTree (const std::vector<Entry>& entries)
        {
            for (size_t i = 0; i < entries.size(); ++i)
            {
                if (stopped())
                    return failWith (stoppedReason);

                if (const auto added = add (entries[i], dataOffsets[i]); added.failed())
                    return added;
            }

            return juce::Result::ok();
        }

        juce::Result add (const Entry& entry, juce::int64 dataOffset)
        {
            // A name that holds escape codes or line ends would act on the
            // terminal, or split the line, of whoever lists the files later.
            if (hasControlCharacter (entry.name))
                return failFor ("an entry's name holds a control character", entry.name);

            const auto components = containedComponents (entry.name);

            if (! components)
                return failFor ("an entry points outside the package", entry.name);

            if (components->isEmpty())
                return failWith (damagedReason);

            if (components->size() > mostComponents)
                return failFor ("an entry lies too deep", entry.name);

            auto node = PackageTree::top;

            for (const auto& component : *components)
                node = checked.tree.add (node, component);

            if (checked.tree.size() > mostNodes + 1)
                return tooMany();

            const auto kind = kindOf (entry);
            auto& holder = checked.tree[node].entry;

            if (holder != PackageTree::none)
            {
                const auto& earlier = checked.entries[static_cast<size_t> (holder)];

                if (kind == CheckedEntry::Kind::folder && earlier.kind == CheckedEntry::Kind::folder)
                    return juce::Result::ok();

                return clash (earlier.name, entry.name);
            }

            holder = static_cast<int> (checked.entries.size());
            checked.entries.push_back ({ entry.name, *components, kind, entry.method, entry.encrypted, dataOffset,
                                         entry.compressedSize, entry.size, entry.crc, safeModeOf (kind, entry.mode), {} });
            total = entry.size > std::numeric_limits<juce::int64>::max() - total ? std::numeric_limits<juce::int64>::max()
                                                                                : total + entry.size;
            return juce::Result::ok();
        }

        static juce::Result clash (const juce::String& one, const juce::String& other)
        {
            return juce::Result::fail ("two entries would be the same file (" + shownName (one) + ", " + shownName (other) + ").");
        }

        const CheckedEntry* entryAt (int node) const
        {
            const auto index = checked.tree[node].entry;
            return index == PackageTree::none ? nullptr : &checked.entries[static_cast<size_t> (index)];
        }

        bool isFolder (int node) const
        {
            const auto* entry = entryAt (node);
            return entry == nullptr || entry->kind == CheckedEntry::Kind::folder;
        }

        juce::Result checkTotal()
        {
            juce::int64 folders = 0;

            for (int node = 1; node < checked.tree.size(); ++node)
                folders += isFolder (node) ? 1 : 0;

            checked.declaredTotal = juce::jmin (total, std::numeric_limits<juce::int64>::max() - folders * folderBytes)
                                  + folders * folderBytes;

            if (checked.declaredTotal > oneGiB && checked.declaredTotal / largestSizeRatio > size)
                return failWith ("it would unpack to " + juce::File::descriptionOfSizeInBytes (checked.declaredTotal)
                                 + " from " + juce::File::descriptionOfSizeInBytes (size) + ".");

            return juce::Result::ok();
        }

        //==============================================================================
        juce::Result checkLinks()
        {
            for (auto& entry : checked.entries)
                if (entry.kind == CheckedEntry::Kind::link)
                    entry.linkTarget = readLinkTarget (in, entry);

            for (int node = 1; node < checked.tree.size(); ++node)
            {
                if (stopped())
                    return failWith (stoppedReason);

                const auto* entry = entryAt (node);

                if (entry == nullptr)
                    continue;

                if (const auto below = checkAncestors (node, *entry); below.failed())
                    return below;

                if (entry->kind != CheckedEntry::Kind::link)
                    continue;

                const auto end = whereLinkLeads (node, entry->linkTarget);

                if (end == LinkEnd::outside)
                    return failFor ("a link points outside the package", entry->name);

                if (end == LinkEnd::loop)
                    return failFor ("its links go round in a loop", entry->name);

                if (end == LinkEnd::tooLong)
                    return failFor ("its links take too long to follow", entry->name);
            }

            return juce::Result::ok();
        }

        // Only folders may hold entries: below a link an entry would be
        // written wherever the link leads, and below a file it has no place.
        juce::Result checkAncestors (int node, const CheckedEntry& entry) const
        {
            for (auto above = checked.tree[node].parent; above != PackageTree::top; above = checked.tree[above].parent)
            {
                if (isFolder (above))
                    continue;

                if (entryAt (above)->kind == CheckedEntry::Kind::link)
                    return failFor ("an entry is written through a link", entry.name);

                return clash (entryAt (above)->name, entry.name);
            }

            return juce::Result::ok();
        }

        /** Follows a link's target from the folder holding the link, step by
            step, as the system will once the package is unpacked: a step that
            meets another link of the package continues from that link's own
            target. Frameworks chain links this way (Engine ->
            Versions/Current/Engine, Current -> A). Names are found as the
            Mac finds them, whatever their case or form. Sets `at` to the
            deepest node of the package reached and `beyond` to the steps
            taken past it into names the package does not hold; outside
            when a target is absolute or climbs above the package's top. */
        LinkEnd resolveLink (int link, const juce::String& target, int& at, int& beyond)
        {
            if (isAbsoluteOrEmpty (target))
                return LinkEnd::outside;

            at = checked.tree[link].parent;
            beyond = 0;

            // The steps still to take, the next one last.
            juce::StringArray pending;
            addReversed (pending, stepsOf (target));
            auto followed = 0;

            while (! pending.isEmpty())
            {
                if (--linkStepsLeft < 0)
                    return LinkEnd::tooLong;

                const auto step = pending[pending.size() - 1];
                pending.remove (pending.size() - 1);

                if (step == ".")
                    continue;

                if (step == "..")
                {
                    if (beyond > 0)
                        --beyond;
                    else if (at == PackageTree::top)
                        return LinkEnd::outside;
                    else
                        at = checked.tree[at].parent;

                    continue;
                }

                const auto next = beyond > 0 ? PackageTree::none : checked.tree.find (at, step);
                const auto* entry = next == PackageTree::none ? nullptr : entryAt (next);

                if (next == PackageTree::none)
                    ++beyond;
                else if (entry == nullptr || entry->kind != CheckedEntry::Kind::link)
                    at = next;
                else if (++followed > mostLinksFollowed)
                    return LinkEnd::loop;
                else if (isAbsoluteOrEmpty (entry->linkTarget))
                    return LinkEnd::outside;
                else
                    addReversed (pending, stepsOf (entry->linkTarget));
            }

            return LinkEnd::inside;
        }

        /** A link inside a bundle must lead somewhere in that same bundle, so
            that moving the bundle into place keeps it whole; one at the top may
            lead anywhere in the package. */
        LinkEnd whereLinkLeads (int link, const juce::String& target)
        {
            auto at = PackageTree::top, beyond = 0;
            const auto end = resolveLink (link, target, at, beyond);

            if (end != LinkEnd::inside || checked.tree[link].parent == PackageTree::top)
                return end;

            return at != PackageTree::top && checked.tree.topAncestorOf (at) == checked.tree.topAncestorOf (link)
                     ? LinkEnd::inside
                     : LinkEnd::outside;
        }

        juce::FileInputStream& in;
        const juce::int64 size;
        const std::function<bool()>& shouldStop;
        CheckedArchive& checked;
        std::vector<juce::int64> dataOffsets;
        juce::int64 total = 0;
        int linkStepsLeft = mostLinkSteps;
    };
}

juce::String shownName (const juce::String& name)
{
    constexpr int longestShown = 200;
    const auto escaped = escapedText (name);
    return escaped.length() > longestShown ? escaped.substring (0, longestShown) + "..." : escaped;
}

bool CheckedArchive::isResourceFork (int node) const
{
    return tree[tree.topAncestorOf (node)].name.equalsIgnoreCase ("__MACOSX") || tree[node].name.startsWith ("._");
}

bool CheckedArchive::carriesResourceForks() const
{
    for (int node = 1; node < tree.size(); ++node)
        if (tree[node].entry != PackageTree::none && isResourceFork (node))
            return true;

    return false;
}

juce::Result checkArchive (const juce::File& archive)
{
    CheckedArchive checked;
    return checkArchive (archive, checked);
}

juce::Result checkArchive (const juce::File& archive, CheckedArchive& checked, const std::function<bool()>& shouldStop)
{
    juce::FileInputStream in (archive);
    checked = {};

    if (! in.openedOk())
        return failWith (damagedReason);

    const auto result = ArchiveReading (in, archive.getSize(), shouldStop, checked).read();

    if (result.failed())
        checked = {};

    return result;
}
