#pragma once

#include "ui/MainComponent.h"
#include "ui/ProductRow.h"

// Reach into a row's, the controller's or the main component's state, so that
// layout and painting can be checked for states that otherwise take a running
// install or a server's answer to reach.
struct InstallsProbe
{
    /** Reports the product's install as running with this progress, without
        any job behind it. */
    static void show (Installs& installs, const juce::String& productId, const Installs::Progress& progress)
    {
        installs.running[productId].progress = progress;
        installs.changed (productId);
    }

    static void end (Installs& installs, const juce::String& productId)
    {
        installs.running.erase (productId);
        installs.changed (productId);
    }
};

struct ManagerControllerProbe
{
    static void deliverCatalog (ManagerController& c, const juce::String& channel, CatalogResult result)
    {
        c.catalogArrived (channel, c.getShownFolder(), std::move (result));
    }

    /** A catalog asked for a folder of installers, or with none for the online list. */
    static void deliverCatalogFor (ManagerController& c, const juce::String& channel, const juce::File& folder, CatalogResult result)
    {
        c.catalogArrived (channel, folder, std::move (result));
    }

    static void deliverAccount (ManagerController& c, const juce::String& session, const AccountOutcome& outcome)
    {
        c.accountArrived (session, outcome);
    }

    static void logIn (ManagerController& c, const juce::String& session, const juce::String& email)
    {
        c.session = session;
        c.account = LicenceClient::Account { email };
        c.setAccountStatus ({}, ManagerController::Tone::plain);
    }

    static void waitForCode (ManagerController& c, const juce::String& code)
    {
        c.loginCancel = std::make_shared<std::atomic<bool>> (false);
        c.loginCode = code;
        c.setAccountStatus ({}, ManagerController::Tone::plain);
    }

    /** Shows "Update all" as running its first update, without any job
        behind it; endUpdateAll ends that. */
    static void beginUpdateAll (ManagerController& c)
    {
        c.updateAll.begin (c.productsToUpdate());
        c.updateAll.next();
        c.updateAllChanged();
    }

    static void endUpdateAll (ManagerController& c)
    {
        c.updateAll.stop();
        c.updateAll.finished (c.updateAll.running());
        c.updateAllChanged();
    }

    static std::map<juce::String, Note>& notes (ManagerController& c)   { return c.notes; }
    static Installs& installs (ManagerController& c)                    { return c.installs; }
};

struct ProductRowProbe
{
    /** Makes the controller report the row's product busy or idle, as an
        install would. */
    static void setBusy (ProductRow& row, bool busy, const juce::String& text)
    {
        if (busy)
            InstallsProbe::show (ManagerControllerProbe::installs (row.controller), row.product.id, { text, -1.0 });
        else
            InstallsProbe::end (ManagerControllerProbe::installs (row.controller), row.product.id);

        row.installChanged();
    }

    static void setProgress (ProductRow& row, double fraction)
    {
        InstallsProbe::show (ManagerControllerProbe::installs (row.controller), row.product.id, { row.busyText(), fraction });
        row.installChanged();
    }

    static int textRight (const ProductRow& row)                                { return row.textRight; }
    static juce::Rectangle<int> statusArea (const ProductRow& row)              { return row.statusArea(); }
    static juce::TextButton& mainButton (ProductRow& row)                       { return row.mainButton; }
    static juce::TextButton& openAppButton (ProductRow& row)                    { return row.openAppButton; }
    static juce::Button& moreButton (ProductRow& row)                           { return row.moreButton; }
    static juce::ToggleButton& appToggle (ProductRow& row)                      { return row.appToggle; }
    static bool timerRunning (const ProductRow& row)                            { return row.isTimerRunning(); }
    static const Note& note (const ProductRow& row)                             { return row.note; }
    static const Product& product (const ProductRow& row)                       { return row.product; }
    static bool offersRepair (const ProductRow& row)                            { return row.offersRepair(); }
};

struct MainComponentProbe
{
    using Tone = MainComponent::Tone;

    static ManagerController& controller (MainComponent& c)             { return c.controller; }
    static juce::OwnedArray<ProductRow>& rows (MainComponent& c)        { return c.productList.rows; }
    static juce::Viewport& viewport (MainComponent& c)                  { return c.productList; }
    static juce::Component& list (MainComponent& c)                     { return c.productList.list; }
    static juce::Button& refreshButton (MainComponent& c)               { return c.header.refreshButton; }
    static juce::TextButton& accountButton (MainComponent& c)           { return c.header.accountButton; }
    static juce::TextButton& updateAllButton (MainComponent& c)         { return c.header.updateAllButton; }
    static int titleRight (MainComponent& c)                            { return c.header.titleRight(); }
    static juce::TextButton& newVersionButton (MainComponent& c)        { return c.newVersionButton; }
    static juce::Component& accountStrip (MainComponent& c)             { return c.accountStrip; }
    static juce::Component& errorCard (MainComponent& c)                { return c.errorCard; }
    static juce::Component& footer (MainComponent& c)                   { return c.footer; }
    static juce::Rectangle<int> accountBox (MainComponent& c)           { return c.accountBox; }
    static juce::String stripText (MainComponent& c)                    { return c.stripText(); }
    static juce::String shownEmail (MainComponent& c)                   { return c.header.shownEmail; }
    static juce::String footerStatus (MainComponent& c)                 { return c.footerStatus(); }
    static bool refreshPending (MainComponent& c)                       { return c.productList.isRebuildPending(); }
    static juce::String channel (MainComponent& c)                      { return c.controller.getChannel(); }
    static juce::String session (MainComponent& c)                      { return c.controller.getSession(); }
    static std::map<juce::String, Note>& notes (MainComponent& c)       { return ManagerControllerProbe::notes (c.controller); }
    static const juce::Array<Product>& products (MainComponent& c)      { return c.controller.getCatalog().products; }

    static void deliverCatalog (MainComponent& c, const juce::String& channel, CatalogResult result)
    {
        ManagerControllerProbe::deliverCatalog (c.controller, channel, std::move (result));
    }

    static void logIn (MainComponent& c, const juce::String& session, const juce::String& email)
    {
        ManagerControllerProbe::logIn (c.controller, session, email);
    }

    static void waitForCode (MainComponent& c, const juce::String& code)
    {
        ManagerControllerProbe::waitForCode (c.controller, code);
    }

    static bool catalogLoading (MainComponent& c)                       { return c.controller.isCatalogLoading(); }

    /** The catalog or the account is still being loaded. */
    static bool loading (MainComponent& c)
    {
        return catalogLoading (c) || c.controller.getAccountTone() == Tone::working;
    }
    static juce::String catalogError (MainComponent& c)                 { return c.controller.getCatalog().error; }

    static void clickRefresh (MainComponent& c)                         { c.refreshClicked(); }
    static juce::TextButton& onlineListButton (MainComponent& c)        { return c.onlineListButton; }

    /** From now on, the folder chooser is answered with this folder instead of being shown. */
    static void answerFolderChooser (MainComponent& c, const juce::File& folder)
    {
        c.chooseFolder = [folder] (std::function<void (const juce::File&)> chosen) { chosen (folder); };
    }

    /** Answers the folder chooser with this folder instead of showing it, and picks "Install from a folder…". */
    static void installFromFolder (MainComponent& c, const juce::File& folder)
    {
        answerFolderChooser (c, folder);
        c.installFromFolderChosen();
    }

    static juce::TextButton& folderButton (MainComponent& c)            { return c.folderButton; }
    using Question = std::function<void (int)>;

    /** Keeps the questions the component asks instead of showing them, with their titles. */
    static void keepQuestions (MainComponent& c, std::vector<std::pair<juce::String, Question>>& asked)
    {
        c.askUser = [&asked] (const juce::MessageBoxOptions& options, Question answer)
        {
            asked.emplace_back (options.getTitle(), std::move (answer));
        };
    }
};
