#pragma once

#include "catalog/CatalogResult.h"
#include "controller/Installs.h"
#include "controller/InventoryWatch.h"
#include "controller/UpdateAll.h"
#include "controller/Verifies.h"
#include "controller/Workers.h"
#include "install/Note.h"
#include "server/Account.h"
#include "server/AccountCalls.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

/** The manager's working state without any window: the session, the account,
    the channel, the last catalog, the notes and the choices per product, and
    the work that changes them: catalog, account, login and logout, and the
    installs, uninstalls and app openings of products, known by product id.
    The window and the command-line program both drive it.

    It lives on the message thread. The work runs on workers that it owns and
    waits for when it goes; each result carries the channel or the session it
    was asked for and is dropped when that is no longer current. Everything it
    has to say goes through the std::function members, called on the message
    thread. It is handed the session token and never reads the stored one. */
class ManagerController final
{
public:
    /** How an account status message is shown: plain, under way (working),
        or a failure (error). */
    enum class Tone { plain = 0, working = 1, error = 2 };

    ManagerController (juce::String session, juce::String channel);

    /** Stops a running login and the installs, then waits for them and for
        the other work. */
    ~ManagerController();

    /** The account status, the account or the login changed. */
    std::function<void()> onStatusChanged;

    /** What the list shows may have changed: a catalog, an account, a login,
        a logout or a note arrived, or another program (the command-line
        program, a second window) installed or uninstalled a product. */
    std::function<void()> onListChanged;

    /** The login's code has arrived: show it and offer to open the address.
        The login's number lets a late answer of the user be told apart. */
    std::function<void (const juce::String& address, const juce::String& code, int login)> onLoginCode;

    /** A login has ended with a new session. */
    std::function<void()> onLoggedIn;

    /** A product's install started, reported progress or ended. */
    std::function<void (const juce::String& productId)> onInstallChanged;

    /** "Update all" started, moved on to the next product or ended. */
    std::function<void()> onUpdateAllChanged;
    /** A product's check of its files started, reported progress or ended. */
    std::function<void (const juce::String& productId)> onVerifyChanged;

    /** A product's note was kept: the outcome of an install, an uninstall or
        a failed "Open app". */
    std::function<void (const juce::String& productId)> onNote;

    //==============================================================================
    /** Loads the catalog: the online one, or while a folder of installers
        is shown, that folder's. */
    void loadCatalog();
    void loadAccount();

    /** A reload of catalog and account that forgets every note, on the other
        channel when asked to switch (the switch is remembered). */
    void reload (bool switchChannel);

    /** From now on the catalog is the one in a folder made by
        `quenlor-plugins download`, checked as the online one is, and its
        products install from the folder's packages, each checked against
        its fingerprint: nothing is downloaded. Forgets every note and loads
        the folder's catalog, on a worker. */
    void showFolder (const juce::File& folder);

    /** Back to the online catalog, loaded again; forgets every note. */
    void showOnlineList();

    /** The folder of installers shown, or none while the online catalog is. */
    const juce::File& getShownFolder() const noexcept                   { return shownFolder; }
    bool isShowingFolder() const noexcept                               { return shownFolder != juce::File(); }

    /** Starts a browser login, or cancels the running one. */
    void startLogin();

    /** Cancels the login with this number if it is still the running one. */
    void cancelLogin (int login);

    void startLogout();

    void setAccountStatus (const juce::String& text, Tone tone);
    void loginFinished (const juce::Result& result, const juce::String& newSession);

    /** Keeps the last note of a product. */
    void noteArrived (const juce::String& productId, const Note& note);

    //==============================================================================
    /** Starts installing or updating the product (with its standalone app
        as the user chose, see appChoice), unless that runs already. A
        product that is current on the disk by now (another program
        installed it) is not installed again: its note says so. */
    void startInstall (const Product& product);

    void cancelInstall (const juce::String& productId)                  { installs.cancel (productId); }
    bool isInstalling (const juce::String& productId) const             { return installs.isRunning (productId); }
    bool isAnyInstallRunning() const noexcept                           { return installs.anyRunning(); }

    /** What the product's install reported last; nothing when none runs. */
    std::optional<Installs::Progress> installProgress (const juce::String& productId) const
    {
        return installs.progressOf (productId);
    }

    /** The installed products that an update would change, as the disk
        shows them now, in the order "Update all" takes them. */
    juce::Array<Product> productsToUpdate() const;

    /** Updates productsToUpdate() one after another, as the program's
        `update --all` does: a failure goes on to the next. A product that
        its own row has updated or is updating meanwhile is passed over.
        Nothing starts with fewer than two, or while an install runs. */
    void startUpdateAll();

    /** The running update stops as a cancel stops it; no more start. */
    void stopUpdateAll();

    bool isUpdatingAll() const noexcept                                 { return updateAll.isRunning(); }

    /** How many products of the running "Update all" are not yet updated. */
    int updateAllRemaining() const noexcept                             { return updateAll.remaining(); }

    /** True for a product that the running "Update all" has yet to come to. */
    bool isWaitingToUpdate (const juce::String& productId) const        { return updateAll.isWaiting (productId); }

    /** The server that the product's last install downloaded from, and its
        last answer, for a failure's details. */
    ServerAnswer downloadServerFor (const juce::String& productId) const { return installs.downloadServerOf (productId); }

    /** Moves the product's bundles to the Trash, unless it is being
        installed here or in another program, and keeps the outcome as its note. */
    Note uninstall (const Product& product);

    /** Opens the product's standalone app; a failure is kept as its note. */
    void openApp (const Product& product);

    //==============================================================================
    /** Starts checking the installed product's files against what its
        install placed, in the background, unless that runs already. The
        outcome is kept as its note, and what was found as its last check. */
    void startVerify (const Product& product);

    void cancelVerify (const juce::String& productId)                   { verifies.cancel (productId); }
    bool isVerifying (const juce::String& productId) const              { return verifies.isRunning (productId); }

    /** The fraction of the product's files checked so far; nothing when no check runs. */
    std::optional<double> verifyProgress (const juce::String& productId) const { return verifies.progressOf (productId); }

    /** What the product's last finished check found, until it is installed,
        repaired or uninstalled again. */
    std::optional<CopyCheckResult> lastCheckOf (const juce::String& productId) const;

    /** True when the installed product's copy has visibly lost files since
        its install: a recorded file missing or of another size. Reads no
        file, so that each list rebuild can ask. */
    bool copyLooksDamaged (const Product& product) const                { return CopyCheck::looksDamaged (product); }

    /** Reinstalls the version of the product that its install recorded,
        with the formats placed then, as an update does. */
    void startRepair (const Product& product);

    //==============================================================================
    const juce::String& getSession() const noexcept                     { return session; }
    bool isLoggedIn() const noexcept                                    { return session.isNotEmpty(); }
    const juce::String& getChannel() const noexcept                     { return channel; }
    const std::optional<LicenceClient::Account>& getAccount() const     { return account; }
    const juce::String& getAccountStatus() const noexcept               { return accountStatus; }
    Tone getAccountTone() const noexcept                                { return accountTone; }

    /** The server that the last account load asked, and its answer's status. */
    const ServerAnswer& getAccountServer() const noexcept               { return accountServer; }
    bool isLoginRunning() const noexcept                                { return loginCancel != nullptr; }
    bool isRunningLogin (int login) const noexcept                      { return isLoginRunning() && login == loginNumber; }
    const juce::String& getLoginCode() const noexcept                   { return loginCode; }
    const CatalogResult& getCatalog() const noexcept                    { return catalog; }

    /** The catalog's products, each with its installed copy as the disk
        shows it now. */
    juce::Array<Product> productsAsInstalled() const;

    /** The products the list shows: the catalog's, or for a folder of
        installers those whose package it holds. */
    juce::Array<Product> listedProducts() const;
    bool isCatalogLoading() const noexcept                              { return catalogLoading; }

    /** The product's last note; a default (empty) one until a note arrives. */
    Note noteFor (const juce::String& productId) const;

    /** What the user answered for the product to "Also install standalone
        app", if anything: kept for the life of the window. */
    std::optional<bool> appChoice (const juce::String& productId) const;
    void setAppChoice (const juce::String& productId, bool install);

    /** True for an installed product whose package brought a standalone app
        that was left out: ticking "Also install standalone app" adds it. */
    bool offersMissingApp (const Product& product) const;

    /** How often a login asks whether the browser side is done. */
    void setLoginPollInterval (std::chrono::milliseconds interval)      { loginPollInterval = interval; }

    static const char* const sessionNotStored;
    static const char* const noRecordToRepair;

private:
    friend struct ManagerControllerProbe;

    void catalogArrived (const juce::String& askedChannel, const juce::File& askedFolder, CatalogResult result);
    void accountArrived (const juce::String& askedSession, const AccountOutcome& outcome);
    void logoutFinished (const juce::String& endedSession);
    void showLoginCode (const juce::String& address, const juce::String& code);
    void cancelRunningLogin();
    void listChanged();
    void rebuildInventory();
    void installFinished (const Product& product, const Note& outcome);
    std::optional<Product> updatableNow (const juce::String& productId) const;
    void startNextUpdate();
    void updateAllChanged();
    void rememberProductIds() const;

    juce::String session;
    juce::String channel;
    std::optional<LicenceClient::Account> account;
    juce::String accountStatus;
    Tone accountTone = Tone::plain;
    ServerAnswer accountServer;
    bool storedSessionFailed = false;

    std::shared_ptr<std::atomic<bool>> loginCancel;
    int loginNumber = 0;
    juce::String loginCode;
    std::chrono::milliseconds loginPollInterval { std::chrono::seconds (2) };

    CatalogResult catalog;
    bool catalogLoading = false;
    juce::File shownFolder;

    std::map<juce::String, Note> notes;
    std::map<juce::String, bool> appChoices;

    Installs installs;
    UpdateAll updateAll;
    Verifies verifies;
    std::map<juce::String, CopyCheckResult> lastChecks;
    InventoryWatch inventoryWatch;

    // Declared last, so that going starts with waiting for the work.
    Workers workers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ManagerController)
    JUCE_DECLARE_NON_COPYABLE (ManagerController)
};
