#pragma once

#include "catalog/Product.h"
#include "install/InstallJob.h"
#include "install/Note.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

/** The install jobs under way, at most one per product, known by product id.
    It lives on the message thread: the jobs' reports and outcomes reach it
    there, and it says what changed through its two callbacks. A report of a
    job that has since been replaced, or that arrives after this has gone,
    is dropped. Going, it stops every job and waits for it. */
class Installs final
{
public:
    struct Progress
    {
        juce::String text;
        double fraction = -1.0;   // below 0: not known
    };

    Installs() = default;
    ~Installs();

    /** An install started, reported progress or ended. */
    std::function<void (const juce::String& productId)> onChanged;

    /** An install of the product ended with this outcome, after its last onChanged. */
    std::function<void (const Product&, const Note&)> onFinished;

    /** A repair puts back the version that the product's install recorded. */
    enum class Purpose { install, repair };

    /** Starts an install of the product; false, with nothing started, when
        one of it is under way already. */
    bool start (const Product& product, InstallJob::StandaloneApp app, Purpose purpose = Purpose::install);

    /** Asks the product's install to stop: a download or an unpack ends at
        once, while moving the bundles always finishes. */
    void cancel (const juce::String& productId);

    /** Asks every install to stop, without waiting. */
    void cancelAll();

    bool isRunning (const juce::String& productId) const;
    bool anyRunning() const noexcept            { return ! running.empty(); }

    /** What the product's install reported last, or nothing when none runs. */
    std::optional<Progress> progressOf (const juce::String& productId) const;

    /** The download server of the product's last install that ended, with
        its last answer, for a failure's details; no host when none was asked. */
    ServerAnswer downloadServerOf (const juce::String& productId) const;

private:
    friend struct InstallsProbe;

    struct Running
    {
        Product product;
        std::unique_ptr<InstallJob> job;
        Progress progress;
        int number = 0;
    };

    void progressArrived (const juce::String& productId, int number, const Progress& progress);
    void finished (const juce::String& productId, int number, const Note& outcome);
    void changed (const juce::String& productId);

    std::map<juce::String, Running> running;
    std::map<juce::String, ServerAnswer> downloadServers;
    int lastNumber = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Installs)
    JUCE_DECLARE_NON_COPYABLE (Installs)
};
