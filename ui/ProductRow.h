#pragma once

#include "catalog/Product.h"
#include "controller/ManagerController.h"
#include "install/Note.h"
#include "look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One product of the list: its state, the actions that make sense for it,
    and the progress of its install while one runs. The controller does the
    work, known by the product's id; the row turns clicks into its
    operations and draws what it reports. A row never changes its product
    and note; the list is rebuilt to show what an action changed. */
class ProductRow final : public juce::Component,
                         private juce::Timer
{
public:
    /** The product comes with its installed copy filled in; the note, the
        standalone app choice and the install are the controller's. */
    ProductRow (ManagerController& controller, Product product);
    ~ProductRow() override;

    /** Called when "Uninstall…" is chosen from the More menu. The menu holds
        a copy: a menu left open through a rebuild still reaches it. */
    std::function<void()> onUninstallChosen;

    /** The controller reported that the product's install or check of its
        files started, moved on or ended, or that "Update all" came to it,
        passed it over or stopped. */
    void installChanged();

    const Product& getProduct() const noexcept     { return product; }
    bool isBusy() const noexcept                   { return busy; }

    /** Waiting its turn in "Update all": it says so, and offers nothing to start. */
    bool isWaiting() const noexcept                { return waiting; }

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
    void appToggleClicked();
    void showMoreMenu();
    void timerCallback() override;
    juce::String busyText() const;
    double progress() const;
    bool offersRepair() const;

    bool isInstalled() const;
    bool updateAvailable() const;

    /** Listed from a folder of installers: marked so, and installed from there. */
    bool isFromFolder() const;
    bool showsLowerText() const;
    juce::String versionLine() const;
    juce::String stateText() const;
    void describeForScreenReaders();
    int progressX() const;
    juce::Rectangle<int> statusArea() const;

    void paintCard (juce::Graphics&) const;
    void paintTexts (juce::Graphics&) const;
    void paintProgress (juce::Graphics&) const;
    void paintWaiting (juce::Graphics&) const;
    void paintLowerSection (juce::Graphics&) const;

    ManagerController& controller;
    const Product product;
    const Note note;
    bool showMainButton = false;
    bool showMoreButton = false;
    bool showAppToggle = false;
    bool hasApp = false;
    int textRight = 0;
    bool busy = false;
    bool waiting = false;
    float sweepPhase = 0.0f;
    juce::TextButton mainButton;
    juce::TextButton openAppButton;
    IconButton moreButton { IconButton::Glyph::more };
    juce::ToggleButton appToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductRow)
};
