#include "controller/Verifies.h"

#include <juce_events/juce_events.h>

namespace
{
    // The row's progress moves smoothly enough at this pace without
    // flooding the message thread.
    constexpr juce::uint32 progressIntervalMs = 50;
}

Verifies::~Verifies()
{
    cancelAll();
}

bool Verifies::start (const Product& product)
{
    if (isRunning (product.id))
        return false;

    const auto number = ++lastNumber;
    auto& entry = running[product.id];
    entry = { product, std::make_shared<std::atomic<bool>> (false), 0.0, number };

    workers.run ([self = juce::WeakReference<Verifies> (this), product, number, stop = entry.stop]
    {
        auto lastReport = juce::Time::getMillisecondCounter();

        const auto onProgress = [&] (double fraction)
        {
            if (const auto now = juce::Time::getMillisecondCounter(); now - lastReport >= progressIntervalMs)
            {
                lastReport = now;
                juce::MessageManager::callAsync ([self, id = product.id, number, fraction]
                {
                    if (auto* verifies = self.get())
                        verifies->progressArrived (id, number, fraction);
                });
            }
        };

        const auto result = CopyCheck::fullOfProduct (product, onProgress, [stop] { return stop->load(); });

        juce::MessageManager::callAsync ([self, id = product.id, number, result]
        {
            if (auto* verifies = self.get())
                verifies->finished (id, number, result);
        });
    });

    changed (product.id);
    return true;
}

void Verifies::cancel (const juce::String& productId)
{
    if (const auto found = running.find (productId); found != running.end())
        found->second.stop->store (true);
}

void Verifies::cancelAll()
{
    for (auto& [id, entry] : running)
        entry.stop->store (true);
}

bool Verifies::isRunning (const juce::String& productId) const
{
    return running.find (productId) != running.end();
}

std::optional<double> Verifies::progressOf (const juce::String& productId) const
{
    if (const auto found = running.find (productId); found != running.end())
        return found->second.fraction;

    return std::nullopt;
}

void Verifies::progressArrived (const juce::String& productId, int number, double fraction)
{
    const auto found = running.find (productId);

    if (found == running.end() || found->second.number != number)
        return;

    found->second.fraction = fraction;
    changed (productId);
}

void Verifies::finished (const juce::String& productId, int number, const CopyCheckResult& result)
{
    const auto found = running.find (productId);

    if (found == running.end() || found->second.number != number)
        return;

    const auto product = found->second.product;
    running.erase (found);
    changed (productId);

    if (onFinished)
        onFinished (product, result);
}

void Verifies::changed (const juce::String& productId)
{
    if (onChanged)
        onChanged (productId);
}
