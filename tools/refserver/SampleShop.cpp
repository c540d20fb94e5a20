#include "SampleShop.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace refserver
{
namespace
{
    namespace fs = std::filesystem;

    struct SamplePackage
    {
        std::string id;
        std::string bundleName;
        std::string version;
        std::string file;
    };

    // Packages are made big enough that a download takes more than one
    // progress step, and of bytes that don't compress away.
    constexpr std::size_t resourceBytes = 768 * 1024;

    void writeText (const fs::path& file, const std::string& text)
    {
        fs::create_directories (file.parent_path());
        std::ofstream (file, std::ios::binary | std::ios::trunc) << text;
    }

    std::string infoPlist (const std::string& identifier, const std::string& name, const std::string& version)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n"
               "  <key>CFBundleIdentifier</key>\n  <string>" + identifier + "</string>\n"
               "  <key>CFBundleName</key>\n  <string>" + name + "</string>\n"
               "  <key>CFBundleExecutable</key>\n  <string>" + name + "</string>\n"
               "  <key>CFBundleShortVersionString</key>\n  <string>" + version + "</string>\n"
               "</dict>\n</plist>\n";
    }

    void writeResource (const fs::path& file, const std::string& seed)
    {
        std::seed_seq sequence (seed.begin(), seed.end());
        std::mt19937 generator (sequence);
        std::string bytes (resourceBytes, '\0');

        for (auto& byte : bytes)
            byte = static_cast<char> (generator() & 0xff);

        writeText (file, bytes);
    }

    // Laid out as macOS frameworks are: one real version, reached through a
    // chain of links.
    void makeFramework (const fs::path& framework, const SamplePackage& package)
    {
        const auto version = framework / "Versions" / "A";
        writeText (version / "Engine", "engine of " + package.bundleName + " " + package.version + "\n");
        writeText (version / "Resources" / "Info.plist", infoPlist ("com.quenlor." + package.id + ".engine", "Engine", package.version));
        fs::create_directory_symlink ("A", framework / "Versions" / "Current");
        fs::create_symlink ("Versions/Current/Engine", framework / "Engine");
        fs::create_directory_symlink ("Versions/Current/Resources", framework / "Resources");
    }

    void makeBundle (const fs::path& bundle, const SamplePackage& package, const std::string& format)
    {
        const auto contents = bundle / "Contents";
        const auto name = package.bundleName;
        writeText (contents / "Info.plist", infoPlist ("com.quenlor." + package.id + "." + format, name, package.version));

        const auto executable = contents / "MacOS" / name;
        writeText (executable, "#!/bin/sh\necho '" + name + " " + package.version + "'\n");
        fs::permissions (executable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                         | fs::perms::others_read | fs::perms::others_exec);

        writeResource (contents / "Resources" / (format + ".bin"), package.id + package.version + format);
        fs::create_directory_symlink ("../MacOS", contents / "Resources" / "current");
        makeFramework (contents / "Frameworks" / "Engine.framework", package);
    }

    bool runZip (const fs::path& workFolder, const fs::path& zipFile, const std::vector<std::string>& entries)
    {
        std::vector<std::string> words { "zip", "-q", "-r", "-y", "-X", zipFile.string() };
        words.insert (words.end(), entries.begin(), entries.end());

        std::vector<char*> arguments;

        for (auto& word : words)
            arguments.push_back (word.data());

        arguments.push_back (nullptr);

        const auto child = ::fork();

        if (child == 0)
        {
            if (::chdir (workFolder.c_str()) == 0)
                ::execvp ("zip", arguments.data());

            ::_exit (127);
        }

        int status = 0;
        return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    bool makePackage (const fs::path& staging, const fs::path& files, const SamplePackage& package)
    {
        const auto work = staging / package.file;
        fs::create_directories (work);
        std::vector<std::string> entries;

        for (const auto* format : { "component", "vst3", "app" })
        {
            const auto bundle = package.bundleName + "." + format;
            makeBundle (work / bundle, package, format);
            entries.push_back (bundle);
        }

        return runZip (work, files / package.file, entries);
    }

    // Changed whenever the sample packages change, so that a data folder kept
    // between runs gets them anew.
    const std::string sampleLayout = "frameworks, earlier tidal delay\n";
    const char* const layoutFileName = "sample-layout";

    bool isOlderSampleShop (const fs::path& products)
    {
        std::ifstream in (products / layoutFileName, std::ios::binary);
        const std::string layout ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        return layout != sampleLayout && fs::exists (products / "files" / "GlassOrgan-2.1.0.zip");
    }

    nlohmann::ordered_json entry (const SamplePackage& package, const std::string& name, const std::string& notes)
    {
        return { { "id", package.id }, { "name", name }, { "version", package.version },
                 { "bundleName", package.bundleName }, { "file", package.file }, { "notes", notes } };
    }

    nlohmann::ordered_json catalogSource (const std::string& channel, const nlohmann::ordered_json& products)
    {
        return { { "channel", channel },
                 { "managerUrl", "https://www.quenlor.com/plugins/download" },
                 { "managerLatest", "0.4.2" },
                 { "products", products } };
    }
}

bool createSampleShop (const fs::path& dataFolder, std::string& error)
{
    const auto products = dataFolder / "products";

    if (fs::exists (products) && ! isOlderSampleShop (products))
        return true;

    const SamplePackage organ { "glass-organ", "Glass Organ", "2.1.0", "GlassOrgan-2.1.0.zip" };
    const SamplePackage organBefore { "glass-organ", "Glass Organ", "2.0.0", "GlassOrgan-2.0.0.zip" };
    const SamplePackage delay { "tidal-delay", "Tidal Delay", "1.4.2", "TidalDelay-1.4.2.zip" };
    const SamplePackage delayBefore { "tidal-delay", "Tidal Delay", "1.4.0", "TidalDelay-1.4.0.zip" };
    const SamplePackage drive { "ember-drive", "Ember Drive", "3.0.1", "EmberDrive-3.0.1.zip" };
    const SamplePackage reverb { "lumen-reverb", "Lumen Reverb", "0.9.0", "LumenReverb-0.9.0.zip" };

    // Built beside the shop and moved into place whole, so an interrupted
    // first start leaves no half shop that a later start would take as done.
    const auto building = dataFolder / "products-building";
    fs::remove_all (building);
    fs::create_directories (building / "files");

    for (const auto& package : { organ, organBefore, delay, delayBefore, drive, reverb })
    {
        if (! makePackage (dataFolder / "sample-staging", building / "files", package))
        {
            error = "couldn't zip the sample package " + package.file + " (is zip installed?)";
            return false;
        }
    }

    fs::remove_all (dataFolder / "sample-staging");

    auto driveEntry = entry (drive, "Ember Drive", "");
    driveEntry["formerBundles"] = { "EmberDrive" };

    const nlohmann::ordered_json released {
        entry (organ, "Glass Organ", ""),
        entry (delay, "Tidal Delay", "A ping-pong mode, and a feedback control that stays smooth at the top of its range."),
        driveEntry
    };

    auto withBeta = released;
    withBeta.push_back (entry (reverb, "Lumen Reverb", "First beta: a bright plate with a slow bloom."));

    writeText (building / "public.json", catalogSource ("public", released).dump (2) + "\n");
    writeText (building / "beta.json", catalogSource ("beta", withBeta).dump (2) + "\n");
    writeText (building / layoutFileName, sampleLayout);
    fs::remove_all (products);
    fs::rename (building, products);
    return true;
}
}
