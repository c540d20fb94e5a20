// Times the archive check on the largest packages it lets through and on
// those that once made it slow, each written here as a stored ZIP of empty
// files, and prints the time and the outcome of each:
// - names as deep as it allows, as many as it allows;
// - a quarter of a million files in a thousand folders;
// - one name of 16,385 components (which once took seconds);
// - ten thousand chains of framework links.
//
//   archive_check_benchmark

#include "install/ArchiveCheck.h"
#include "support/TemporaryFolder.h"

#include <iostream>
#include <zlib.h>

namespace
{
    void put16 (juce::MemoryOutputStream& out, int value)     { out.writeShort (static_cast<short> (value)); }
    void put32 (juce::MemoryOutputStream& out, juce::int64 value) { out.writeInt (static_cast<int> (value)); }

    struct Item
    {
        juce::String name;
        juce::String linkTarget;
    };

    /** A stored ZIP of the items: empty files, or links with their targets. */
    void writeZip (const juce::File& zip, const std::vector<Item>& items)
    {
        juce::MemoryOutputStream body, directory;

        for (const auto& item : items)
        {
            const auto offset = body.getPosition();
            const auto data = item.linkTarget;
            const auto crc = ::crc32 (0, reinterpret_cast<const Bytef*> (data.toRawUTF8()), static_cast<uInt> (data.getNumBytesAsUTF8()));
            const auto nameBytes = static_cast<int> (item.name.getNumBytesAsUTF8());
            const auto dataBytes = static_cast<int> (data.getNumBytesAsUTF8());
            const auto mode = item.linkTarget.isEmpty() ? 0100644 : 0120777;

            put32 (body, 0x04034b50); put16 (body, 20); put16 (body, 0); put16 (body, 0); put16 (body, 0); put16 (body, 0);
            put32 (body, static_cast<juce::int64> (crc)); put32 (body, dataBytes); put32 (body, dataBytes);
            put16 (body, nameBytes); put16 (body, 0);
            body << item.name << data;

            put32 (directory, 0x02014b50); put16 (directory, 0x031e); put16 (directory, 20); put16 (directory, 0);
            put16 (directory, 0); put16 (directory, 0); put16 (directory, 0);
            put32 (directory, static_cast<juce::int64> (crc)); put32 (directory, dataBytes); put32 (directory, dataBytes);
            put16 (directory, nameBytes); put16 (directory, 0); put16 (directory, 0); put16 (directory, 0); put16 (directory, 0);
            put32 (directory, static_cast<juce::int64> (mode) << 16); put32 (directory, static_cast<juce::int64> (offset));
            directory << item.name;
        }

        const auto count = static_cast<juce::int64> (items.size());
        const auto directoryAt = static_cast<juce::int64> (body.getPosition());
        body << directory.getMemoryBlock();

        // More entries than the regular end record can count take ZIP64's.
        if (count > 0xffff)
        {
            const auto zip64At = static_cast<juce::int64> (body.getPosition());
            put32 (body, 0x06064b50); body.writeInt64 (44); put16 (body, 45); put16 (body, 45); put32 (body, 0); put32 (body, 0);
            body.writeInt64 (count); body.writeInt64 (count);
            body.writeInt64 (static_cast<juce::int64> (directory.getDataSize())); body.writeInt64 (directoryAt);
            put32 (body, 0x07064b50); put32 (body, 0); body.writeInt64 (zip64At); put32 (body, 1);
        }

        const auto shownCount = static_cast<int> (juce::jmin<juce::int64> (count, 0xffff));
        put32 (body, 0x06054b50); put16 (body, 0); put16 (body, 0); put16 (body, shownCount); put16 (body, shownCount);
        put32 (body, static_cast<juce::int64> (directory.getDataSize())); put32 (body, directoryAt);
        put16 (body, 0);
        zip.replaceWithData (body.getData(), body.getDataSize());
    }

    std::vector<Item> deepestNames()
    {
        std::vector<Item> items;

        for (int chain = 0; chain < 2400; ++chain)
        {
            juce::String name ("MySynth.vst3");

            for (int depth = 1; depth < 100; ++depth)
                name << "/" << juce::String (chain * 100 + depth);

            items.push_back ({ name, {} });
        }

        return items;
    }

    std::vector<Item> manyFiles()
    {
        std::vector<Item> items;

        for (int i = 0; i < 248000; ++i)
            items.push_back ({ "MySynth.vst3/Contents/Resources/" + juce::String (i / 248) + "/sample " + juce::String (i) + ".wav", {} });

        return items;
    }

    std::vector<Item> longestName()
    {
        return { { "MySynth.vst3/" + juce::String::repeatedString ("a/", 16384) + "a", {} } };
    }

    std::vector<Item> frameworkChains()
    {
        std::vector<Item> items;

        for (int i = 0; i < 10000; ++i)
        {
            const auto framework = "MySynth.vst3/Contents/Frameworks/Engine" + juce::String (i) + ".framework/";
            items.push_back ({ framework + "Versions/A/Engine", {} });
            items.push_back ({ framework + "Versions/Current", "A" });
            items.push_back ({ framework + "Engine", "Versions/Current/Engine" });
        }

        return items;
    }
}

int main()
{
    const auto folder = makeTemporaryFolder ("/tmp/archive-check-benchmark-XXXXXX");
    const std::pair<const char*, std::vector<Item> (*)()> cases[] {
        { "2,400 names of 100 components", deepestNames },
        { "248,000 files in 1,000 folders", manyFiles },
        { "one name of 16,385 components", longestName },
        { "10,000 frameworks' link chains", frameworkChains },
    };

    for (const auto& [name, make] : cases)
    {
        const auto zip = folder.getChildFile ("package.zip");
        writeZip (zip, make());

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = checkArchive (zip);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        std::cout << name << " (" << juce::File::descriptionOfSizeInBytes (zip.getSize()) << "): "
                  << juce::String (seconds, 3) << " s, "
                  << (result.wasOk() ? juce::String ("passed") : "refused: " + result.getErrorMessage().substring (0, 80)) << std::endl;
    }

    folder.deleteRecursively();
    return 0;
}
