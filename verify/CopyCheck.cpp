#include "verify/CopyCheck.h"
#include "verify/BundleContents.h"
#include "verify/FileDigest.h"
#include "install/ProductState.h"

#include <atomic>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
    constexpr unsigned mostReaders = 4;

    /** A recorded file that is there with its size: only its contents can
        tell whether it changed. */
    struct ToRead
    {
        juce::File file;
        juce::String shownPath;
        juce::String sha256;
        juce::int64 size = 0;
    };

    juce::String shown (const PlacedBundle& bundle, const juce::String& path)
    {
        return bundle.folder().getFileName() + "/" + path;
    }

    // The Finder leaves its view settings in any folder a user opens, a
    // bundle's shown contents too; they are no part of the product.
    bool isFinderViewSettings (const juce::String& path)
    {
        return path.fromLastOccurrenceOf ("/", false, false) == ".DS_Store";
    }

    /** Compares a bundle's listing with its record: what is missing, added,
        or visibly changed goes into the result; the files to read, into toRead. */
    void compareListing (const PlacedBundle& bundle, CopyCheckResult& result, std::vector<ToRead>& toRead)
    {
        juce::StringArray special;
        auto found = bundleContents (bundle.folder(), &special);

        for (const auto& recorded : bundle.files)
        {
            const auto there = found.find (recorded.path);
            const auto specialIndex = there == found.end() ? special.indexOf (recorded.path) : -1;

            // A named pipe or device where a file was is never opened: it
            // could keep the check waiting for ever.
            if (specialIndex >= 0)
            {
                special.remove (specialIndex);
                result.changed.add (shown (bundle, recorded.path));
            }
            else if (there == found.end())
                result.missing.add (shown (bundle, recorded.path));
            else if (there->second.isLink() != recorded.isLink()
                     || (recorded.isLink() ? there->second.linkTarget != recorded.linkTarget : there->second.size != recorded.size))
                result.changed.add (shown (bundle, recorded.path));
            else if (! recorded.isLink())
                toRead.push_back ({ bundle.folder().getChildFile (recorded.path), shown (bundle, recorded.path), recorded.sha256, recorded.size });

            if (there != found.end())
                found.erase (there);
        }

        for (const auto& [path, file] : found)
            if (! isFinderViewSettings (path))
                result.added.add (shown (bundle, path));

        for (const auto& path : special)
            result.added.add (shown (bundle, path));
    }

    /** Reads the files on a few threads, the calling one among them, and
        adds those whose contents differ to changed. */
    class Reading final
    {
    public:
        Reading (const std::vector<ToRead>& filesToRead, const std::function<void (double)>& progress,
                 const std::function<bool()>& stop)
            : files (filesToRead), onProgress (progress), shouldStop (stop)
        {
            for (const auto& file : files)
                total += file.size;
        }

        void run (CopyCheckResult& result)
        {
            std::vector<std::thread> helpers;
            const auto readers = juce::jlimit (1u, mostReaders, std::thread::hardware_concurrency());

            for (unsigned i = 1; i < readers && i < files.size(); ++i)
            {
                try
                {
                    helpers.emplace_back ([this] { work (false); });
                }
                catch (const std::system_error&)
                {
                    break; // fewer readers do the same work
                }
            }

            work (true);

            for (auto& helper : helpers)
                helper.join();

            result.stopped = stopped();

            for (size_t i = 0; i < files.size(); ++i)
                if (differs[i])
                    result.changed.add (files[i].shownPath);
        }

    private:
        bool stopped() const   { return shouldStop && shouldStop(); }

        void work (bool reportsProgress)
        {
            for (auto next = nextFile++; next < files.size() && ! stopped(); next = nextFile++)
            {
                const auto onRead = [this, reportsProgress] (juce::int64 bytes)
                {
                    const auto done = bytesRead += bytes;

                    if (reportsProgress && onProgress && total > 0)
                        onProgress (static_cast<double> (done) / static_cast<double> (total));
                };

                const auto digest = fileDigest (files[next].file, onRead, shouldStop);
                differs[next] = ! stopped() && digest != std::optional<juce::String> (files[next].sha256);
            }
        }

        const std::vector<ToRead>& files;
        const std::function<void (double)>& onProgress;
        const std::function<bool()>& shouldStop;
        juce::int64 total = 0;
        std::atomic<juce::int64> bytesRead { 0 };
        std::atomic<size_t> nextFile { 0 };
        std::vector<char> differs = std::vector<char> (files.size(), 0);
    };

    void sortPaths (CopyCheckResult& result)
    {
        for (auto* paths : { &result.missing, &result.changed, &result.added })
            paths->sortNatural();
    }
}

namespace CopyCheck
{
CopyCheckResult full (const PlacedFiles& placed, const std::function<void (double)>& onProgress,
                      const std::function<bool()>& shouldStop)
{
    CopyCheckResult result;
    result.known = true;
    std::vector<ToRead> toRead;

    for (const auto& bundle : placed.bundles)
    {
        compareListing (bundle, result, toRead);
        result.recorded += static_cast<int> (bundle.files.size());
    }

    Reading (toRead, onProgress, shouldStop).run (result);
    sortPaths (result);
    return result;
}

std::optional<PlacedFiles> recordOf (const Product& product)
{
    return isInstalled (product) ? PlacedFiles::read (product.id) : std::nullopt;
}

CopyCheckResult fullOfProduct (const Product& product, const std::function<void (double)>& onProgress,
                               const std::function<bool()>& shouldStop)
{
    if (const auto placed = recordOf (product))
        return full (*placed, onProgress, shouldStop);

    return {};
}

bool looksDamaged (const Product& product)
{
    const auto placed = recordOf (product);

    if (! placed.has_value())
        return false;

    for (const auto& bundle : placed->bundles)
    {
        for (const auto& recorded : bundle.files)
        {
            const auto file = bundle.folder().getChildFile (recorded.path);

            if (recorded.isLink() ? file.getNativeLinkedTarget() != recorded.linkTarget
                                  : ! file.existsAsFile() || file.isSymbolicLink() || file.getSize() != recorded.size)
                return true;
        }
    }

    return false;
}
}
