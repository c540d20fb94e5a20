#pragma once

#include "compat/MessageBox.h"
#include "controller/ManagerController.h"
#include "ui/AccountStrip.h"
#include "ui/ErrorCard.h"
#include "ui/Footer.h"
#include "ui/Header.h"
#include "ui/HoverTooltips.h"
#include "ui/ProductList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The whole content of the main window. The working state and the
    background work are the controller's; this component shows them through
    its parts (header, account strip, product list or error card, footer) and
    turns the user's clicks into the controller's operations. All of it lives
    on the message thread. */
class MainComponent final : public juce::Component
{
public:
    using Tone = ManagerController::Tone;

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the controller's state: every part at once, and the rows as soon
        as no install runs. */
    void refresh();
    void setAccountStatus (const juce::String& text, Tone tone);
    void loadAccount();
    void loadCatalog();
    void startLogin();
    void startLogout();
    void loginFinished (const juce::Result& result, const juce::String& newSession);
    juce::String footerText() const;

    /** Called once, when the first catalog load has ended and the window
        shows its outcome: the rows of the products listed (empty when the
        list shows the error card), and the load's error, if any. */
    std::function<void (const juce::Array<Product>& shown, const juce::String& error)> onFirstListShown;

private:
    friend struct MainComponentProbe;

    void showState();
    void showAccountButton();
    void showHeaderButtons();
    void updateAllClicked();
    std::unique_ptr<ProductRow> makeRow (const Product& product);
    void refreshClicked();
    void showRefreshMenu();
    void installFromFolderChosen();
    void placeOnlineListButton();
    void accountClicked();
    void newVersionClicked();
    void showLoginCode (const juce::String& address, const juce::String& code, int login);
    void askToUninstall (const juce::String& productId, const juce::String& productName);
    void uninstallConfirmed (const juce::String& productId);
    juce::String stripText() const;
    juce::String footerStatus() const;
    bool blocksOnNewVersion() const;
    void placeNewVersionButton();
    void placeFolderButton();
    juce::Rectangle<int> cardButtonBounds() const;
    void showEmptyState();

    // First, so that it goes last: the rows hold a reference to it. Going,
    // it stops the installs and waits for them and for its other work.
    ManagerController controller;

    HoverTooltips tooltips { *this, 600 };
    ErrorCard errorCard;
    Header header;
    AccountStrip accountStrip;
    ProductList productList;
    Footer footer;
    juce::TextButton newVersionButton;
    juce::TextButton onlineListButton;
    juce::TextButton folderButton;
    juce::Rectangle<int> accountBox;
    std::unique_ptr<juce::FileChooser> folderChooser;

    // How a question is put to the user: the system's message box.
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> askUser = JuceCompat::showForOptionsAsync;

    // How a folder of installers is asked for: the system's folder chooser.
    // The answer is a folder, or none when the user cancelled.
    std::function<void (std::function<void (const juce::File&)>)> chooseFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
