#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The few places where the application meets the operating system. Each
    function has a macOS form, which calls the system itself, and a Linux form
    that stands in for it on the development machines, so that every behaviour
    can run and be tested there. Everything else is the same on both. */
namespace Platform
{
    /** The user's home folder ($HOME). */
    juce::File homeFolder();

    /** The user's Library folder: ~/Library. */
    juce::File libraryFolder();

    /** The user's own Applications folder: ~/Applications. */
    juce::File userApplicationsFolder();

    /** The system-wide Applications folder: /Applications. */
    juce::File systemApplicationsFolder();

    /** The folder for the install jobs' work and the download cache, the same
        for every front end: "Work" in the application's data folder, on the
        same volume as the home folder so that bundles can be renamed in and
        out of it. */
    juce::File temporaryFolder();

    /** Moves a file or bundle to the user's Trash, from where the file manager
        can put it back. Returns false (and deletes nothing) on failure. */
    bool moveToTrash (const juce::File& item);

    /** False when moveToTrash cannot take the item where it is, whatever
        else is the matter: on Linux, the Trash in the home folder takes only
        items on its own file system; on macOS every volume has its own. */
    bool trashCanReach (const juce::File& item);

    /** The command line that unpacks a ZIP archive into a new folder, keeping
        executable bits and symbolic links, as /usr/bin/ditto -x -k does. */
    juce::StringArray unpackCommand (const juce::File& archive, const juce::File& destination);

    /** How many bytes a running child process has written so far, to files
        or anywhere else, as the system counts them: one cheap look, where
        adding up what it has written to disk would walk every file. -1 when
        the system cannot tell (the process has ended, for one). */
    juce::int64 bytesWrittenBy (int processId);

    /** The proxy that the system chooses for an address, as libcurl takes
        it ("http://host:port", or "socks5h://host:port"), for a download that
        does not read the system's settings itself: the manual settings, an
        automatic configuration (PAC) file and its exceptions all count. Empty
        when the request goes directly, or when the download's own handling
        (the proxy environment variables) is what the system uses. Fetching
        and running a configuration file takes time: once stopRequested
        returns true the answer is given at once, and is empty. */
    juce::String proxyFor (const juce::String& url, const std::function<bool()>& stopRequested);

    /** Makes what was written through an open file or folder lasting, down
        to the drive itself, so that it survives a power cut. */
    bool flushToDrive (int descriptor);

    /** Makes the system's Audio Unit registry read the Components folders
        anew, so that hosts find a component that was placed, replaced or
        removed without the user logging out first. */
    void refreshAudioUnitRegistry();

    /** Asks the system to open a bundle (launch an application). */
    bool openBundle (const juce::File& bundle);

    /** Opens an address in the user's default web browser. */
    bool openInBrowser (const juce::String& address);

    //==============================================================================
    /** Test seams: they redirect the calls above and are never used by the
        application itself. An empty or null argument restores the default. */
    void useSystemApplicationsFolderForTesting (const juce::File& folder);
    void useOpenerForTesting (std::function<bool (const juce::String& pathOrAddress)> opener);
    void useAudioUnitRegistryRefreshForTesting (std::function<void()> refresh);
    void useProxyChoiceForTesting (std::function<juce::String (const juce::String& url, const std::function<bool()>& stopRequested)> choice);
}
