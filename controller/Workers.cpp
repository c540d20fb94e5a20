#include "controller/Workers.h"

Workers::~Workers()
{
    for (auto& worker : workers)
        worker.thread.join();
}

void Workers::run (std::function<void()> task)
{
    joinEnded();

    auto done = std::make_shared<std::atomic<bool>> (false);
    std::thread thread ([task = std::move (task), done, ended = anEnded]
    {
        task();
        done->store (true);
        ended->signal();
    });

    workers.push_back ({ std::move (thread), std::move (done) });
}

bool Workers::waitForAll (int milliseconds)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (milliseconds, 0);

    for (;;)
    {
        joinEnded();

        const auto now = juce::Time::getMillisecondCounter();

        if (workers.empty() || now >= giveUp)
            break;

        anEnded->wait ((double) (giveUp - now));
    }

    return workers.empty();
}

void Workers::joinEnded()
{
    for (auto it = workers.begin(); it != workers.end();)
    {
        if (it->done->load())
        {
            it->thread.join();
            it = workers.erase (it);
        }
        else
        {
            ++it;
        }
    }
}
