#pragma once

#include "catalog/Product.h"
#include "install/InstallJob.h"
#include "install/Note.h"
#include "look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One product of the list: its state, the actions that make sense for it,
    and the progress of its install while one runs. A row never changes its
    product; the list is rebuilt to show what an action changed. */
class ProductRow final : public juce::Component,
                         private juce::Timer
{
public:
    ProductRow (Product product, Note note);
    ~ProductRow() override;

    /** Receives the outcome of an install, an uninstall or a failed "Open app". */
    std::function<void (const Note&)> onNote;

    /** Called with true when the row starts an install and false when it ends. */
    std::function<void (bool)> onBusyChanged;

    /** Called when the user ticks or clears "Also install standalone app". */
    std::function<void (bool)> onAppChoiceChanged;

    /** Called when "Uninstall…" is chosen from the More menu. The menu holds
        a copy: a menu left open through a rebuild still reaches it. */
    std::function<void()> onUninstallChosen;

    /** What the user answered to "Also install standalone app" in an earlier
        row of the product: the tick box shows it, and it counts as chosen. */
    void setAppChoice (bool install);

    const Product& getProduct() const noexcept     { return product; }
    bool isBusy() const noexcept                   { return busy; }

    /** Rows with a tick box, a note, or release notes of an available update
        are taller, with a lower section under a divider. */
    bool hasLowerSection() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A screen reader meets the row as a group titled with the product's
        name; its description tells the version, the state and the note. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Scrolls the row into view when the keyboard focus moves into it. */
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    friend struct ProductRowProbe;

    void showControls();
    void startInstall();
    void showMoreMenu();
    void openApp();
    void setBusy (bool isBusy, juce::String text);
    void timerCallback() override;

    bool isInstalled() const;
    bool updateAvailable() const;
    bool showsLowerText() const;
    juce::String versionLine() const;
    juce::String stateText() const;
    void describeForScreenReaders();
    int progressX() const;
    juce::Rectangle<int> statusArea() const;

    void paintCard (juce::Graphics&) const;
    void paintTexts (juce::Graphics&) const;
    void paintProgress (juce::Graphics&) const;
    void paintLowerSection (juce::Graphics&) const;

    Product product;
    Note note;
    bool showMainButton = false;
    bool showMoreButton = false;
    bool showAppToggle = false;
    bool appChosenByUser = false;
    bool hasApp = false;
    int textRight = 0;
    bool busy = false;
    juce::String busyText;
    double progress = -1.0;
    float sweepPhase = 0.0f;
    juce::TextButton mainButton;
    juce::TextButton openAppButton;
    IconButton moreButton { IconButton::Glyph::more };
    juce::ToggleButton appToggle;
    // Last, so that it goes first: the job stops and is waited for while
    // the row is still whole.
    std::unique_ptr<InstallJob> job;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductRow)
};
