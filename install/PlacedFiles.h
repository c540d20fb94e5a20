#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One file or link that an install placed in a bundle, as it placed it. */
struct PlacedFile
{
    juce::String path;          // inside its bundle, the components joined by "/"
    juce::int64 size = 0;       // a file's size in bytes
    juce::String sha256;        // a file's digest, 64 lowercase hexadecimal characters
    juce::String linkTarget;    // a link's target; empty for a file

    bool isLink() const   { return linkTarget.isNotEmpty(); }
    bool operator== (const PlacedFile&) const;
};

/** One bundle an install placed, by the full path of its place. */
struct PlacedBundle
{
    juce::String path;
    std::vector<PlacedFile> files;

    juce::File folder() const   { return juce::File (path); }
    bool operator== (const PlacedBundle&) const;
};

/** What the last install of a product placed, so that its copy can later be
    checked against it. Kept in the data folder beside the inventory, one
    file per product, "placed/<id>.json", replaced in one step:

        { "format": 1, "id": "glass-organ", "version": "1.2.0",
          "package": { "sha256": "2c26…", "size": 48213004, "url": "https://…/glass-organ-1.2.0.zip", "app": true },
          "bundles": [ { "path": "/Library/Audio/Plug-Ins/VST3/Glass Organ.vst3",
                         "files": [ { "path": "Contents/Info.plist", "size": 812, "sha256": "9f86…" },
                                    { "path": "Contents/Frameworks/E.framework/E", "link": "Versions/Current/E" } ] } ] }

    A product installed before these records were kept has none: its copy
    is unknown, never damaged. */
struct PlacedFiles
{
    juce::String id;
    juce::String version;
    juce::String packageSha256;   // the package the files came from, so that a repair can fetch it again
    juce::int64 packageSize = 0;
    juce::String packageUrl;
    std::vector<PlacedBundle> bundles;
    std::optional<bool> packageHoldsApp;   // whether the package brought a standalone app; unknown in older records

    static juce::File fileFor (const juce::String& productId);

    /** The product's record; nothing when it has none or it cannot be read. */
    static std::optional<PlacedFiles> read (const juce::String& productId);

    /** False when the record could not be stored. */
    bool write() const;

    /** Removes the product's record, as its copy no longer matches it. */
    static void forget (const juce::String& productId);

    bool operator== (const PlacedFiles&) const;
};
