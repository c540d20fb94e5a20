#include "install/UnpackedTreeCheck.h"
#include "common/Utf8Text.h"
#include "common/FileHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    std::vector<std::string> namesIn (int folder)
    {
        std::vector<std::string> names;
        auto* listing = ::fdopendir (::fcntl (folder, F_DUPFD_CLOEXEC, 0));

        if (listing == nullptr)
            return names;

        ::rewinddir (listing);

        while (const auto* item = ::readdir (listing))
            if (std::string (item->d_name) != "." && std::string (item->d_name) != "..")
                names.emplace_back (item->d_name);

        ::closedir (listing);
        return names;
    }

    juce::String linkTargetAt (int folder, const char* name)
    {
        std::vector<char> target (4097);
        const auto length = ::readlinkat (folder, name, target.data(), target.size());
        return length < 0 ? juce::String() : juce::String::fromUTF8 (target.data(), static_cast<int> (length));
    }

    class TreeComparison final
    {
    public:
        explicit TreeComparison (const CheckedArchive& checkedArchive)
            : checked (checkedArchive), seen (static_cast<size_t> (checkedArchive.tree.size()), false)
        {
        }

        juce::Result run (const juce::File& folder)
        {
            const FileHandle top (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! top.isOpen())
                return juce::Result::fail ("the unpacker wrote nothing.");

            if (const auto compared = compareFolder (top.get(), PackageTree::top); compared.failed())
                return compared;

            for (int node = 1; node < checked.tree.size(); ++node)
                if (! seen[static_cast<size_t> (node)] && ! checked.isResourceFork (node))
                    return differs ("is missing", pathOf (node));

            return juce::Result::ok();
        }

    private:
        static juce::Result differs (const juce::String& how, const juce::String& path)
        {
            return juce::Result::fail ("the unpacker's files differ from the package's list: "
                                       + shownName (path) + " " + how + ".");
        }

        juce::String pathOf (int node) const
        {
            juce::StringArray names;

            for (; node != PackageTree::top; node = checked.tree[node].parent)
                names.insert (0, checked.tree[node].name);

            return names.joinIntoString ("/");
        }

        juce::Result compareFolder (int folder, int node)
        {
            for (const auto& name : namesIn (folder))
            {
                // Exactly the name's bytes: a leading byte-order mark is no
                // part of the name the check read.
                juce::String text;
                const auto readable = textFromUtf8 (name.data(), name.size(), text) && text.getNumBytesAsUTF8() == name.size();
                const auto child = readable ? checked.tree.find (node, text) : PackageTree::none;

                if (child == PackageTree::none)
                    return differs ("is not in the list", (node == PackageTree::top ? juce::String() : pathOf (node) + "/")
                                                            + juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())));

                seen[static_cast<size_t> (child)] = true;

                if (const auto compared = compareItem (folder, name.c_str(), child); compared.failed())
                    return compared;
            }

            return juce::Result::ok();
        }

        juce::Result compareItem (int folder, const char* name, int node)
        {
            const auto path = [&] { return pathOf (node); };
            const auto index = checked.tree[node].entry;
            const auto* entry = index == PackageTree::none ? nullptr : &checked.entries[static_cast<size_t> (index)];
            const auto kind = entry == nullptr ? CheckedEntry::Kind::folder : entry->kind;
            struct stat info {};

            if (::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid())
                return differs ("is not the user's", path());

            if (kind == CheckedEntry::Kind::link)
                return S_ISLNK (info.st_mode) && linkTargetAt (folder, name) == entry->linkTarget
                         ? juce::Result::ok() : differs ("is not the link it should be", path());

            const mode_t wanted = kind == CheckedEntry::Kind::folder ? S_IFDIR : S_IFREG;

            if ((info.st_mode & S_IFMT) != wanted || (entry != nullptr && kind == CheckedEntry::Kind::file && info.st_size != entry->size))
                return differs ("is not what the list says", path());

            // Opened without following a link or waiting on a device, so
            // that what is given its mode is what was compared.
            const FileHandle item (::openat (folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                                           | (wanted == S_IFDIR ? O_DIRECTORY : 0)));
            struct stat opened {};

            if (! item.isOpen() || ::fstat (item.get(), &opened) != 0 || opened.st_ino != info.st_ino
                || ::fchmod (item.get(), static_cast<mode_t> (entry != nullptr ? entry->mode : 0755)) != 0)
                return differs ("couldn't be given its mode", path());

            return wanted == S_IFDIR ? compareFolder (item.get(), node) : juce::Result::ok();
        }

        const CheckedArchive& checked;
        std::vector<bool> seen;
    };
}

juce::Result checkUnpackedTree (const juce::File& folder, const CheckedArchive& checked)
{
    return TreeComparison (checked).run (folder);
}
