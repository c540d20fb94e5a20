#include "verify/BundleContents.h"

#include <filesystem>

std::map<juce::String, PlacedFile> bundleContents (const juce::File& bundle, juce::StringArray* specialFiles)
{
    namespace fs = std::filesystem;
    std::map<juce::String, PlacedFile> contents;
    const fs::path root (bundle.getFullPathName().toStdString());
    std::error_code error;

    if (! fs::is_directory (fs::symlink_status (root, error)))
        return contents;

    // A folder that cannot be listed hides what is in it: its files then
    // show as missing, which is what they are to a host that loads them.
    for (fs::recursive_directory_iterator item (root, fs::directory_options::skip_permission_denied, error), end;
         ! error && item != end; item.increment (error))
    {
        const auto status = item->symlink_status (error);
        const auto path = juce::String (item->path().lexically_relative (root).generic_string());

        if (fs::is_symlink (status))
            contents[path] = { path, 0, {}, juce::String (fs::read_symlink (item->path(), error).string()) };
        else if (fs::is_regular_file (status))
            contents[path] = { path, static_cast<juce::int64> (item->file_size (error)), {}, {} };
        else if (! fs::is_directory (status) && specialFiles != nullptr)
            specialFiles->add (path);
    }

    return contents;
}
