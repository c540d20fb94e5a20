#include "controller/Installs.h"

Installs::~Installs()
{
    // Asked all at once, so that the jobs stop side by side; each job's
    // destructor then waits for its own thread.
    cancelAll();
}

bool Installs::start (const Product& product, InstallJob::StandaloneApp app, Purpose purpose)
{
    if (isRunning (product.id))
        return false;

    const auto number = ++lastNumber;
    const juce::WeakReference<Installs> self (this);
    const auto id = product.id;

    auto onProgress = [self, id, number] (const juce::String& text, double fraction)
    {
        if (auto* installs = self.get())
            installs->progressArrived (id, number, { text, fraction });
    };

    auto onFinish = [self, id, number] (bool ok, const juce::String& message)
    {
        if (auto* installs = self.get())
            installs->finished (id, number, { ok, message });
    };

    auto& entry = running[id];
    entry.product = product;
    entry.number = number;
    entry.progress = { "Starting...", -1.0 };
    entry.job = std::make_unique<InstallJob> (product, app, std::move (onProgress), std::move (onFinish));

    if (purpose == Purpose::repair)
        entry.job->makeRepair();

    entry.job->startThread();

    changed (id);
    return true;
}

void Installs::cancel (const juce::String& productId)
{
    if (const auto found = running.find (productId); found != running.end() && found->second.job != nullptr)
        found->second.job->signalThreadShouldExit();
}

void Installs::cancelAll()
{
    for (auto& [id, entry] : running)
        if (entry.job != nullptr)
            entry.job->signalThreadShouldExit();
}

bool Installs::isRunning (const juce::String& productId) const
{
    return running.find (productId) != running.end();
}

std::optional<Installs::Progress> Installs::progressOf (const juce::String& productId) const
{
    if (const auto found = running.find (productId); found != running.end())
        return found->second.progress;

    return std::nullopt;
}

ServerAnswer Installs::downloadServerOf (const juce::String& productId) const
{
    if (const auto found = downloadServers.find (productId); found != downloadServers.end())
        return found->second;

    return {};
}

void Installs::progressArrived (const juce::String& productId, int number, const Progress& progress)
{
    const auto found = running.find (productId);

    if (found == running.end() || found->second.number != number)
        return;

    found->second.progress = progress;
    changed (productId);
}

// The job posts its outcome as the last thing it does, so its thread is
// ending: letting it go here waits for no more than that.
void Installs::finished (const juce::String& productId, int number, const Note& outcome)
{
    const auto found = running.find (productId);

    if (found == running.end() || found->second.number != number)
        return;

    const auto product = found->second.product;
    downloadServers[productId] = found->second.job->downloadServer();
    running.erase (found);
    changed (productId);

    if (onFinished)
        onFinished (product, outcome);
}

void Installs::changed (const juce::String& productId)
{
    if (onChanged)
        onChanged (productId);
}
