#include "storage/TidyUp.h"
#include "common/PropertyList.h"
#include "platform/Platform.h"
#include "storage/DataFolder.h"

#include <cstdio>

namespace
{
    const char* const markerText =
        "The old Rivizu Zuvaruv.app was looked for once (see LicenceClient::tidyUpAfterRename).\n";

    void moveStoredFile (const juce::String& name)
    {
        const auto oldFile = DataFolder::former().getChildFile (name);
        const auto newFile = DataFolder::current().getChildFile (name);

        if (! oldFile.existsAsFile() || newFile.exists())
            return;

        if (DataFolder::current().createDirectory())
            std::rename (oldFile.getFullPathName().toRawUTF8(), newFile.getFullPathName().toRawUTF8());
    }

    void removeIfEmpty (const juce::File& folder)
    {
        if (folder.isDirectory()
            && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0)
            folder.deleteFile();
    }

    juce::String readBundleIdentifier (const juce::File& bundle)
    {
        juce::String identifier;

        PropertyList::walkKey (bundle, "CFBundleIdentifier", [&] (const juce::XmlElement* following)
        {
            if (following == nullptr || ! following->getTagName().equalsIgnoreCase ("string"))
                return false;

            identifier = following->getAllSubText().trim();
            return true;
        });

        return identifier;
    }

    bool isRunningApplication (const juce::File& bundle)
    {
        const auto running = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
        return bundle.getFullPathName().equalsIgnoreCase (running.getFullPathName());
    }

    void lookForFormerApplication()
    {
        const auto marker = DataFolder::current().getChildFile ("old-app-checked");

        if (marker.exists() || ! DataFolder::current().createDirectory())
            return;

        marker.replaceWithText (markerText, false, false, "\n");

        for (const auto& folder : { Platform::systemApplicationsFolder(), Platform::userApplicationsFolder() })
        {
            const auto candidate = folder.getChildFile ("Rivizu Zuvaruv.app");

            if (! candidate.isDirectory() || isRunningApplication (candidate))
                continue;

            if (readBundleIdentifier (candidate) == "com.brask.pluginmanager" && candidate.exists())
                Platform::moveToTrash (candidate);
        }
    }
}

namespace LicenceClient
{
void tidyUpAfterRename()
{
    moveStoredFile ("session");
    moveStoredFile ("channel");
    removeIfEmpty (DataFolder::former());
    removeIfEmpty (DataFolder::formerMaker());
    lookForFormerApplication();
}
}
