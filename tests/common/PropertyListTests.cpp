#include "common/PropertyList.h"
#include "install/BundleVersion.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Each case is a top-level dict in Python's notation, written by plistlib
    // in both forms into CASE.xml.bundle and CASE.binary.bundle.
    const std::pair<const char*, const char*> sameInBothForms[] {
        { "plain", "{'CFBundleShortVersionString': ' 1.4.2 ', 'CFBundleIdentifier': 'com.quenlor.synth'}" },
        { "not ASCII", "{'CFBundleShortVersionString': '2.0 \\u03b2 \\U0001f3b9', 'CFBundleIdentifier': 'com.quenlor.\\u00fcn\\u00efcode'}" },
        { "empty", "{'CFBundleShortVersionString': '', 'CFBundleIdentifier': ''}" },
        { "long and many keys", "dict({'k%d' % i: i for i in range(40)}, CFBundleShortVersionString='10.20.30-' + 'x' * 300)" },
        { "integers", "{'CFBundleShortVersionString': 3, 'CFBundleIdentifier': -5, 'big': 2**64 - 1}" },
        { "big integer", "{'CFBundleShortVersionString': 2**64 - 1, 'CFBundleIdentifier': 2**40}" },
        { "reals", "{'CFBundleShortVersionString': 2.5, 'CFBundleIdentifier': 0.1}" },
        { "reals with exponents", "{'CFBundleShortVersionString': 1e16, 'CFBundleIdentifier': 1.5e-05}" },
        { "reals in fixed point", "{'CFBundleShortVersionString': 1e15, 'CFBundleIdentifier': 0.0001}" },
        { "reals at the ends", "{'CFBundleShortVersionString': 5e-324, 'CFBundleIdentifier': 1.7976931348623157e308}" },
        { "reals of seventeen digits", "{'CFBundleShortVersionString': 0.1 + 0.2, 'CFBundleIdentifier': -2.2250738585072014e-308}" },
        { "reals just above a power of two", "{'CFBundleShortVersionString': 2.0**-1017, 'CFBundleIdentifier': 2.0**-44}" },
        { "reals beyond numbers", "{'CFBundleShortVersionString': float('-inf'), 'CFBundleIdentifier': float('nan')}" },
        { "reals where the notation turns", "{'CFBundleShortVersionString': 9999999999999998.0, 'CFBundleIdentifier': -0.00009999}" },
        { "truth", "{'CFBundleShortVersionString': True, 'CFBundleIdentifier': False}" },
        { "date", "{'CFBundleShortVersionString': datetime.datetime(2024, 5, 6, 7, 8, 9), "
                  "'CFBundleIdentifier': datetime.datetime(1999, 12, 31, 23, 59, 59)}" },
        { "data", "{'CFBundleShortVersionString': b'1.0', 'CFBundleIdentifier': b''}" },
        { "containers", "{'CFBundleShortVersionString': ['1', {'a': '2'}], 'CFBundleIdentifier': {'x': ['y', 3]}}" },
        { "keys missing", "{'CFBundleVersion': '9'}" },
    };

    /** What a walk over a key visits: each following element's tag and text. */
    juce::String walked (const juce::File& bundle, const juce::String& key)
    {
        juce::StringArray seen;
        const auto read = PropertyList::walkKey (bundle, key, [&] (const juce::XmlElement* following)
        {
            seen.add (following == nullptr ? "end" : following->getTagName() + ":" + following->getAllSubText().trim());
            return false;
        });

        return (read ? "" : "unreadable ") + seen.joinIntoString (" ");
    }

    /** Writes every case, and the hand-made binary lists, with one Python run. */
    struct Fixtures
    {
        Fixtures() : folder (makeTemporaryFolder ("/tmp/quenlor-plists-XXXXXX"))
        {
            juce::String script ("import datetime, plistlib, os, struct, sys\n"
                                 "def bundle(name, data):\n"
                                 "    path = os.path.join(sys.argv[1], name + '.bundle', 'Contents')\n"
                                 "    os.makedirs(path)\n"
                                 "    open(os.path.join(path, 'Info.plist'), 'wb').write(data)\n");

            for (const auto& [name, value] : sameInBothForms)
                script << "bundle('" << name << ".xml', plistlib.dumps(" << value << ", fmt=plistlib.FMT_XML))\n"
                       << "bundle('" << name << ".binary', plistlib.dumps(" << value << ", fmt=plistlib.FMT_BINARY))\n";

            // Objects, then the offset table, then the trailer: offset and
            // reference sizes, the number of objects, the top one, the table.
            script << "def handmade(objects, top=0):\n"
                      "    body, offsets = b'bplist00', []\n"
                      "    for o in objects:\n"
                      "        offsets.append(len(body)); body += o\n"
                      "    return body + bytes(offsets) + struct.pack('>6xBBQQQ', 1, 1, len(objects), top, len(body))\n"
                      "version = bytes([0x5a]) + b'CFBundleShortVersionString'[:10]\n"
                      "bundle('self-holding', handmade([bytes([0xd1, 1, 0]), version]))\n"
                      "levels = [bytes([0xaf, 0x10, 15]) + bytes([i + 3] * 15) for i in range(12)]\n"
                      "bundle('fan-out', handmade([bytes([0xd1, 1, 2]), version] + levels + [b'\\x09']))\n"
                      "good = plistlib.dumps({'CFBundleShortVersionString': '1.0'}, fmt=plistlib.FMT_BINARY)\n"
                      "for cut in (9, len(good) // 2, len(good) - 1):\n"
                      "    bundle('cut-%d' % cut, good[:cut])\n"
                      "bundle('set', handmade([bytes([0xd1, 1, 2]), bytes([0x5a]) + b'CFBundleSh', bytes([0xc0])]))\n"
                      "bundle('offset-outside', good[:-8] + struct.pack('>Q', len(good)))\n";

            juce::ChildProcess python;
            python.start (juce::StringArray { "python3", "-c", script, folder.getFullPathName() });
            output = python.readAllProcessOutput();
            python.waitForProcessToFinish (30000);
        }

        ~Fixtures() { folder.deleteRecursively(); }

        juce::File bundle (const juce::String& name) const { return folder.getChildFile (name + ".bundle"); }

        juce::File folder;
        juce::String output;
    };
}

// Every key read from a bundle's list reads the same from either form.
TEST (common, aBinaryPropertyListReadsAsItsXmlForm)
{
    const Fixtures fixtures;
    ASSERT_TRUE (fixtures.bundle ("plain.binary").exists()) << fixtures.output;

    for (const auto& [name, value] : sameInBothForms)
    {
        SCOPED_TRACE (name);

        for (const auto* key : { "CFBundleShortVersionString", "CFBundleIdentifier" })
            EXPECT_EQ (walked (fixtures.bundle (juce::String (name) + ".binary"), key),
                       walked (fixtures.bundle (juce::String (name) + ".xml"), key));
    }

    const std::pair<const char*, const char*> versions[] {
        { "plain", "1.4.2" },
        { "not ASCII", "2.0 \xce\xb2 \xf0\x9f\x8e\xb9" },
        { "integers", "3" },
        { "big integer", "18446744073709551615" },
        { "reals", "2.5" },
        { "reals with exponents", "1e+16" },
        { "reals in fixed point", "1000000000000000.0" },
        { "date", "2024-05-06T07:08:09Z" },
        { "keys missing", "?" },
    };

    for (const auto& [name, version] : versions)
        EXPECT_EQ (readBundleVersion (fixtures.bundle (juce::String (name) + ".binary")), juce::String::fromUTF8 (version)) << name;
}

TEST (common, aMalformedBinaryPropertyListReadsAsNothing)
{
    const Fixtures fixtures;

    for (const auto* name : { "self-holding", "fan-out", "cut-9", "set", "offset-outside" })
        EXPECT_EQ (walked (fixtures.bundle (name), "CFBundleShortVersionString"), "unreadable ") << name;

    for (const auto& entry : juce::RangedDirectoryIterator (fixtures.folder, false, "cut-*", juce::File::findDirectories))
        EXPECT_EQ (readBundleVersion (entry.getFile()), "?") << entry.getFile().getFileName();
}
