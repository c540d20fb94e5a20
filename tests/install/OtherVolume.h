#pragma once

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

/** A fresh folder on another file system than the sandboxed home (a tmpfs),
    deleted with this; a folder below the home can be made a link to it, as
    users link their plug-in folders to another disk. */
class OtherVolume
{
public:
    OtherVolume() : folder (makeTemporaryFolder ("/dev/shm/quenlor-other-volume-XXXXXX")) {}
    ~OtherVolume() { folder.deleteRecursively(); }

    const juce::File& root() const { return folder; }

    /** True when the folder's file system is not that of the given one. */
    bool isOtherThan (const juce::File& onHomeVolume) const
    {
        struct stat here {}, there {};
        return ::stat (onHomeVolume.getFullPathName().toRawUTF8(), &here) == 0
            && ::stat (folder.getFullPathName().toRawUTF8(), &there) == 0
            && here.st_dev != there.st_dev;
    }

    /** Replaces a folder below the home, with its parents made, by a link to
        a folder of the same name here. */
    void linkHere (const juce::File& homeFolder) const
    {
        const auto target = folder.getChildFile (homeFolder.getFileName());
        target.createDirectory();
        homeFolder.getParentDirectory().createDirectory();
        homeFolder.deleteRecursively();
        ::symlink (target.getFullPathName().toRawUTF8(), homeFolder.getFullPathName().toRawUTF8());
    }

    /** Everything the folder holds, hidden entries too, as relative paths. */
    juce::StringArray contents() const
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            paths.add (entry.getFile().getRelativePathFrom (folder));

        paths.sort (false);
        return paths;
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (OtherVolume)
};
