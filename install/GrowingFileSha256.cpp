#include "install/GrowingFileSha256.h"
#include "common/PositionedIo.h"

#include <vector>

namespace
{
    // Small enough to stay in the processor's cache between read and hash.
    constexpr juce::int64 pieceBytes = 256 << 10;
    constexpr auto stopPollInterval = std::chrono::milliseconds (50);
}

GrowingFileSha256::GrowingFileSha256 (int fileDescriptor)
    : fd (fileDescriptor), worker ([this] { hashWhatArrives(); })
{
}

GrowingFileSha256::~GrowingFileSha256()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }

    changed.notify_all();
    worker.join();
}

void GrowingFileSha256::grewTo (juce::int64 length)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        written = length;
    }

    changed.notify_all();
}

void GrowingFileSha256::cutTo (juce::int64 length)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        written = juce::jmin (written, length);

        // A piece being read is judged when it is done; what is already in
        // the digest past the cut can only be dropped by starting over.
        if (reading)
            lowestCut = lowestCut < 0 ? length : juce::jmin (lowestCut, length);
        else if (hashed > length)
            restart();
    }

    changed.notify_all();
}

void GrowingFileSha256::restart()
{
    digest.reset();
    hashed = 0;
    unreadable = false;
}

juce::String GrowingFileSha256::finishAsHex (juce::int64 length, const std::function<bool()>& shouldStop)
{
    std::unique_lock<std::mutex> guard (lock);

    while (! (hashed >= length && ! reading) && ! unreadable)
    {
        if (shouldStop())
            return {};

        changed.wait_for (guard, stopPollInterval);
    }

    const auto hex = unreadable || hashed != length ? juce::String() : digest.finishAsHex();
    restart();
    written = 0;
    return hex;
}

void GrowingFileSha256::hashWhatArrives()
{
    std::vector<unsigned char> buffer (static_cast<size_t> (pieceBytes));
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return quitting || (hashed < written && ! unreadable); });

        if (quitting)
            return;

        const auto from = hashed;
        const auto size = static_cast<size_t> (juce::jmin (pieceBytes, written - hashed));
        reading = true;
        lowestCut = -1;
        guard.unlock();

        const auto read = readFully (fd, buffer.data(), size, from);

        if (read)
            digest.add (buffer.data(), size);

        guard.lock();
        reading = false;

        if (lowestCut >= 0 && lowestCut < from + static_cast<juce::int64> (size))
            restart();
        else if (! read)
            unreadable = true;
        else
            hashed += static_cast<juce::int64> (size);

        changed.notify_all();
    }
}
