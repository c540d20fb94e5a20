#pragma once

#include "catalog/Product.h"
#include "controller/Workers.h"
#include "verify/CopyCheck.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

/** The checks of installed products' files against what their installs
    placed, at most one per product, known by product id. It lives on the
    message thread: each check runs on a worker, and its progress and result
    reach it there. Going, it stops every check and waits for it. */
class Verifies final
{
public:
    Verifies() = default;
    ~Verifies();

    /** A check started, reported progress or ended. */
    std::function<void (const juce::String& productId)> onChanged;

    /** A check of the product ended with this result, after its last onChanged. */
    std::function<void (const Product&, const CopyCheckResult&)> onFinished;

    /** Starts checking the product; false when a check of it runs already. */
    bool start (const Product& product);

    void cancel (const juce::String& productId);
    void cancelAll();

    bool isRunning (const juce::String& productId) const;

    /** The fraction of the product's files read so far; nothing when no
        check of it runs. */
    std::optional<double> progressOf (const juce::String& productId) const;

private:
    struct Running
    {
        Product product;
        std::shared_ptr<std::atomic<bool>> stop;
        double fraction = 0.0;
        int number = 0;
    };

    void progressArrived (const juce::String& productId, int number, double fraction);
    void finished (const juce::String& productId, int number, const CopyCheckResult& result);
    void changed (const juce::String& productId);

    std::map<juce::String, Running> running;
    int lastNumber = 0;

    // Declared last, so that going starts with waiting for the checks.
    Workers workers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Verifies)
    JUCE_DECLARE_NON_COPYABLE (Verifies)
};
