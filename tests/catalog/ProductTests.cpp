#include "catalog/Product.h"

#include <gtest/gtest.h>

namespace
{
    Product read (const juce::String& json)
    {
        return readProduct (juce::JSON::parse (json), "https://example.test");
    }
}

TEST (catalog, entryWithoutKeysIsStillAProduct)
{
    // Built as values, not parsed: the JSON parser turns a bare number into
    // nothing at all, so "42" would never reach the reader as a number.
    juce::Array<juce::var> pair { 1, 2 };
    const struct { const char* name; juce::var entry; } cases[] {
        { "empty object", juce::JSON::parse ("{}") },
        { "number",       juce::var (42) },
        { "text",         juce::var ("glass") },
        { "nothing",      juce::var() },
        { "array",        juce::var (pair) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto product = readProduct (c.entry, "https://example.test");
        EXPECT_TRUE (product.id.isEmpty());
        EXPECT_TRUE (product.name.isEmpty());
        EXPECT_EQ (product.size, 0);
        EXPECT_TRUE (product.formerBundles.isEmpty());
        EXPECT_EQ (product.downloadUrl, "https://example.test/v1/files/");
    }
}

TEST (catalog, readsEveryField)
{
    const auto product = read (R"({"id": "glass", "name": "Glass Organ", "version": "1.2.0",
                                   "bundleName": "GlassOrgan", "file": "a/b c.zip",
                                   "sha256": "ABCDEF", "size": "1048576", "notes": "New pipes."})");
    EXPECT_EQ (product.id, "glass");
    EXPECT_EQ (product.name, "Glass Organ");
    EXPECT_EQ (product.version, "1.2.0");
    EXPECT_EQ (product.bundleName, "GlassOrgan");
    EXPECT_EQ (product.downloadUrl, "https://example.test/v1/files/a%2Fb%20c.zip");
    EXPECT_EQ (product.sha256, "abcdef");
    EXPECT_EQ (product.size, 1048576);
    EXPECT_EQ (product.notes, "New pipes.");
    EXPECT_TRUE (product.installedVersion.isEmpty());
    EXPECT_TRUE (product.installedFormats.isEmpty());
}

// Whatever the catalog calls a package, the download asks for one name in
// the files folder.
TEST (catalog, aPackageNameStaysOneNameInTheFilesFolder)
{
    const struct { const char* file; const char* url; } cases[] {
        { "GlassOrgan-2.1.0.zip",  "GlassOrgan-2.1.0.zip" },
        { "../../etc/passwd",      "..%2F..%2Fetc%2Fpasswd" },
        { "/etc/passwd",           "%2Fetc%2Fpasswd" },
        { "..",                    "%2E%2E" },
        { ".",                     "%2E" },
        { "...",                   "%2E%2E%2E" },
        { "..\\x",                 "..%5Cx" },
        { "a?b#c%2F",              "a%3Fb%23c%252F" },
    };

    for (const auto& c : cases)
    {
        juce::DynamicObject::Ptr entry (new juce::DynamicObject());
        entry->setProperty ("file", c.file);
        EXPECT_EQ (readProduct (juce::var (entry.get()), "https://example.test").downloadUrl,
                   juce::String ("https://example.test/v1/files/") + c.url) << c.file;
    }
}

TEST (catalog, numbersBecomeTextAndSizesTruncate)
{
    const auto product = read (R"({"version": 2, "size": 12.9})");
    EXPECT_EQ (product.version, "2");
    EXPECT_EQ (product.size, 12);

    // Beyond the 64-bit range there is no integer to truncate to: unknown.
    const struct { double size; juce::int64 expected; } sizes[] {
        { 1e300, 0 }, { -1e300, 0 }, { 9.3e18, 0 }, { -9.3e18, 0 },
        { std::numeric_limits<double>::infinity(), 0 }, { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 9.2e18, 9200000000000000000 }, { -9.2e18, -9200000000000000000 },
    };

    for (const auto& c : sizes)
    {
        juce::DynamicObject::Ptr entry (new juce::DynamicObject());
        entry->setProperty ("size", c.size);
        EXPECT_EQ (readProduct (juce::var (entry.get()), "https://example.test").size, c.expected) << c.size;
    }

    EXPECT_EQ (read (R"({"size": 1e300})").size, 0);
}

TEST (catalog, earlierBundleNamesAreFiltered)
{
    const auto product = read (R"({"bundleName": "Current",
        "formerBundles": [" Old Name ", "", "Current", "../x", "a:b", "a\\b", ".hidden", "Old Name", 7]})");
    EXPECT_EQ (product.formerBundles, juce::StringArray ({ "Old Name", "Old Name", "7" }));

    EXPECT_TRUE (read (R"({"formerBundles": "Old"})").formerBundles.isEmpty());
}
