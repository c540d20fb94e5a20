#pragma once

#include "catalog/CatalogResult.h"
#include "catalog/Product.h"
#include "install/Note.h"
#include "look/IconButton.h"
#include "server/Account.h"
#include "ui/HoverTooltips.h"
#include "ui/ProductRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

/** The whole content of the main window: the application's working state
    (session, account, channel, catalog, notes per product) and everything the
    user sees of it. All of it lives on the message thread. */
class MainComponent final : public juce::Component
{
public:
    /** How an account status message is shown. */
    enum class Tone { plain = 0, working = 1, error = 2 };

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Rebuilds the list from scratch, or marks it pending while a row is busy. */
    void refresh();
    void rowBusyChanged (bool busy);
    void setAccountStatus (const juce::String& text, Tone tone);
    void loadAccount();
    void loadCatalog();
    void startLogin();
    void startLogout();
    void loginFinished (const juce::Result& result, const juce::String& newSession);
    juce::String footerText() const;

private:
    friend struct MainComponentProbe;

    void refreshClicked();
    void accountClicked();
    void newVersionClicked();
    void catalogArrived (const juce::String& loadedChannel, CatalogResult result);
    void accountArrived (const juce::String& failure, const LicenceClient::Account& loaded, bool loggedOut);
    void showLoginCode (const juce::String& address, const juce::String& code,
                        std::shared_ptr<std::atomic<bool>> cancel);
    void noteArrived (const juce::String& productId, const Note& note);
    juce::String stripText() const;
    bool blocksOnNewVersion() const;
    void placeNewVersionButton (int cardY, int cardH);

    void paintHeader (juce::Graphics&);
    void paintLoginCode (juce::Graphics&) const;
    void paintStatusStrip (juce::Graphics&) const;
    void paintFooter (juce::Graphics&) const;
    void paintEmptyState (juce::Graphics&) const;

    juce::String channel;
    juce::Array<Product> products;
    juce::String catalogStatus;
    juce::Component list;
    juce::Viewport viewport;
    juce::OwnedArray<ProductRow> rows;
    juce::Rectangle<int> accountBox;
    HoverTooltips tooltips { *this, 600 };
    int busyRows = 0;
    bool refreshPending = false;
    std::map<juce::String, Note> productNotes;
    juce::String catalogError;
    juce::String managerLatest;
    juce::String managerUrl;
    bool managerTooOld = false;
    bool managerUpdateAvailable = false;
    juce::TextButton newVersionButton;
    IconButton refreshButton { IconButton::Glyph::refresh };
    juce::String session;
    std::optional<LicenceClient::Account> account;
    juce::String accountStatus;
    Tone accountTone = Tone::plain;
    std::shared_ptr<std::atomic<bool>> loginCancel;
    juce::String loginCode;
    juce::TextButton accountButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
