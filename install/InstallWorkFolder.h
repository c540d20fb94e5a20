#pragma once

#include "install/WorkFolderLock.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The private folder an install job works in, one per product, and the
    lock through which the job owns it for as long as it runs. The folder
    holds the package, its unpacked bundles and what a later start needs to
    undo the job's moves should it be killed. */
class InstallWorkFolder final
{
public:
    /** Names the product's folder; nothing on disk changes until take(). */
    explicit InstallWorkFolder (const juce::String& productId);

    /** The folder a job for the product works in; none for an id that
        isn't a plain name. */
    static juce::File forProduct (const juce::String& productId);

    /** Locks the folder and makes it empty, first rolling back what a
        killed run left in it. Fails, naming the product, when another job
        holds it, or when a previous copy of a bundle could not go back. */
    juce::Result take (const juce::String& productName);

    /** Whether this job holds the folder: until take() succeeds, what is in
        it belongs to another job or to none. */
    bool isTaken() const          { return lock != nullptr; }

    juce::File folder() const     { return path; }
    juce::File package() const    { return path.getChildFile ("package.zip"); }
    juce::File unpacked() const   { return path.getChildFile ("unpacked"); }
    juce::File earlyCopies() const { return path.getChildFile ("early"); }

    /** Makes the job's success lasting, in one rename of the folder to a
        name that recovery only ever deletes. */
    void markFinished();

    /** Ends the job's ownership: the folder goes, unless a failed job left
        in it a previous copy that couldn't be put back, which stays for the
        next start or install to return. */
    void release (bool succeeded);

private:
    juce::Result clearLeftovers (const juce::String& productName);

    juce::File path;
    std::unique_ptr<WorkFolderLock> lock;
};
