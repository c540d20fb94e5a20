#include "controller/ManagerController.h"
#include "catalog/CatalogFetch.h"
#include "install/InstalledProducts.h"
#include "install/InstalledState.h"
#include "install/OfflineFolder.h"
#include "install/PlacedFiles.h"
#include "install/ProductsWithUpdates.h"
#include "install/ProductActions.h"
#include "install/ProductState.h"
#include "install/RecordedProduct.h"
#include "install/StandaloneAppChoice.h"
#include "server/BrowserLogin.h"
#include "storage/DataFolder.h"
#include "storage/KnownProducts.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"
#include "verify/DamageSummary.h"
#include "common/EscapedText.h"

namespace
{
    Note verifyNote (const Product& product, const CopyCheckResult& result)
    {
        if (! result.known)
            return { true, escapedText (product.name) + " was installed before its files were recorded, so they can't be checked." };

        if (result.isDamaged())
            return { false, damageSummary (result) };

        return { true, "All files of " + escapedText (product.name) + " match what was installed." };
    }
}

const char* const ManagerController::noRecordToRepair =
    "It was installed before its files were recorded, so there is no record to repair it from. "
    "Uninstalling and installing it again keeps one.";

const char* const ManagerController::sessionNotStored =
    "You're logged in, but the login couldn't be saved on this Mac: you'll be asked to log in again next time.";

ManagerController::ManagerController (juce::String sessionToken, juce::String chosenChannel)
    : session (std::move (sessionToken)), channel (std::move (chosenChannel))
{
    installs.onChanged = [this] (const juce::String& productId)
    {
        if (onInstallChanged)
            onInstallChanged (productId);
    };

    installs.onFinished = [this] (const Product& product, const Note& outcome) { installFinished (product, outcome); };

    verifies.onChanged = [this] (const juce::String& productId)
    {
        if (onVerifyChanged)
            onVerifyChanged (productId);
    };

    inventoryWatch.onChanged = [this] { listChanged(); };

    verifies.onFinished = [this] (const Product& product, const CopyCheckResult& result)
    {
        if (result.stopped)
            return;

        lastChecks[product.id] = result;
        noteArrived (product.id, verifyNote (product, result));
    };
}

ManagerController::~ManagerController()
{
    if (loginCancel != nullptr)
        loginCancel->store (true);

    installs.cancelAll();
    verifies.cancelAll();
}

//==============================================================================
void ManagerController::listChanged()
{
    if (onListChanged)
        onListChanged();
}

void ManagerController::setAccountStatus (const juce::String& text, Tone tone)
{
    accountStatus = text;
    accountTone = tone;

    if (onStatusChanged)
        onStatusChanged();
}

Note ManagerController::noteFor (const juce::String& productId) const
{
    if (const auto note = notes.find (productId); note != notes.end())
        return note->second;

    return {};
}

void ManagerController::noteArrived (const juce::String& productId, const Note& note)
{
    notes[productId] = note;

    if (onNote)
        onNote (productId);
}

//==============================================================================
// The disk is looked at again: a row drawn before another program installed
// the product must not install it a second time.
void ManagerController::startInstall (const Product& product)
{
    auto current = product;
    detectInstalledCopy (current);
    const auto choice = appChoice (product.id);

    if (offeredAction (current) == ProductAction::none && ! addsMissingApp (current, choice))
    {
        noteArrived (product.id, { true, stateText (current) + "." });
        return;
    }

    installs.start (current, standaloneAppFor (current, choice));
}

void ManagerController::installFinished (const Product& product, const Note& outcome)
{
    if (outcome.ok)
    {
        InstalledProducts::recordInstall (product, channel);
        inventoryWatch.remember();
        lastChecks.erase (product.id);
    }

    noteArrived (product.id, outcome);

    if (! updateAll.isCurrent (product.id))
        return;

    updateAll.finished (product.id);

    // Posted, so that the list shows what this update changed before the
    // next one starts: it is rebuilt only while no install runs.
    if (updateAll.isRunning())
    {
        juce::MessageManager::callAsync ([self = juce::WeakReference<ManagerController> (this)]
        {
            if (auto* controller = self.get())
                controller->startNextUpdate();
        });
    }

    updateAllChanged();
}

//==============================================================================
juce::Array<Product> ManagerController::productsToUpdate() const
{
    return productsWithUpdates (productsAsInstalled());
}

void ManagerController::startUpdateAll()
{
    const auto products = productsToUpdate();

    if (products.size() < 2 || installs.anyRunning() || updateAll.isRunning())
        return;

    updateAll.begin (products);
    startNextUpdate();
}

void ManagerController::stopUpdateAll()
{
    updateAll.stop();
    installs.cancel (updateAll.running());
    updateAllChanged();
}

void ManagerController::startNextUpdate()
{
    while (const auto productId = updateAll.next())
    {
        if (const auto product = updatableNow (*productId))
        {
            startInstall (*product);
            break;
        }

        updateAll.finished (*productId);
    }

    updateAllChanged();
}

std::optional<Product> ManagerController::updatableNow (const juce::String& productId) const
{
    if (installs.isRunning (productId))
        return std::nullopt;

    for (const auto& product : productsToUpdate())
        if (product.id == productId)
            return product;

    return std::nullopt;
}

void ManagerController::updateAllChanged()
{
    if (onUpdateAllChanged)
        onUpdateAllChanged();
}

Note ManagerController::uninstall (const Product& product)
{
    // An install started here takes its work folder's lock only once its
    // thread runs: asking first closes that gap.
    const auto note = installs.isRunning (product.id) ? Note { false, ProductActions::uninstallWhileBusy }
                                                      : ProductActions::uninstall (product);

    if (note.ok)
    {
        InstalledProducts::recordUninstall (product);
        inventoryWatch.remember();
        lastChecks.erase (product.id);
    }

    noteArrived (product.id, note);
    return note;
}

void ManagerController::openApp (const Product& product)
{
    if (const auto failure = ProductActions::openApp (product))
        noteArrived (product.id, *failure);
}

void ManagerController::startVerify (const Product& product)
{
    verifies.start (product);
}

std::optional<CopyCheckResult> ManagerController::lastCheckOf (const juce::String& productId) const
{
    if (const auto found = lastChecks.find (productId); found != lastChecks.end())
        return found->second;

    return std::nullopt;
}

void ManagerController::startRepair (const Product& product)
{
    if (const auto record = PlacedFiles::read (product.id))
    {
        const auto recorded = asRecorded (product, *record);
        installs.start (recorded, standaloneAppFor (recorded, std::nullopt), Installs::Purpose::repair);
    }
    else
    {
        noteArrived (product.id, { false, noRecordToRepair });
    }
}

std::optional<bool> ManagerController::appChoice (const juce::String& productId) const
{
    if (const auto choice = appChoices.find (productId); choice != appChoices.end())
        return choice->second;

    return std::nullopt;
}

void ManagerController::setAppChoice (const juce::String& productId, bool install)
{
    appChoices[productId] = install;
}

// Only a record that says so offers the app: a copy from an older install,
// or of a product that has no app, is shown as it always was.
bool ManagerController::offersMissingApp (const Product& product) const
{
    if (! addsMissingApp (product, true))
        return false;

    const auto record = PlacedFiles::read (product.id);
    return record.has_value() && record->packageHoldsApp.value_or (false);
}

void ManagerController::reload (bool switchChannel)
{
    if (switchChannel)
    {
        channel = channel == "beta" ? "public" : "beta";
        writeChannel (channel);
    }

    notes.clear();
    loadCatalog();
    loadAccount();
}

void ManagerController::showFolder (const juce::File& folder)
{
    shownFolder = folder;
    catalog = {};
    notes.clear();
    loadCatalog();
    listChanged();
}

void ManagerController::showOnlineList()
{
    shownFolder = juce::File();
    catalog = {};
    notes.clear();
    loadCatalog();
    loadAccount();
}

//==============================================================================
void ManagerController::loadCatalog()
{
    catalogLoading = true;

    if (onStatusChanged)
        onStatusChanged();

    // A folder's catalog is read from the disk: no request leaves the machine.
    workers.run ([self = juce::WeakReference<ManagerController> (this), askedChannel = channel, token = session,
                  askedFolder = shownFolder]
    {
        auto result = askedFolder != juce::File() ? OfflineFolder::readCatalog (askedFolder, askedChannel)
                                                  : fetchCatalog (askedChannel, token);

        juce::MessageManager::callAsync ([self, askedChannel, askedFolder, result = std::move (result)]() mutable
        {
            if (auto* controller = self.get())
                controller->catalogArrived (askedChannel, askedFolder, std::move (result));
        });
    });
}

void ManagerController::catalogArrived (const juce::String& askedChannel, const juce::File& askedFolder, CatalogResult result)
{
    // A late result for a channel or a list the user has since left is dropped.
    if (askedChannel != channel || askedFolder != shownFolder)
        return;

    catalog = std::move (result);
    catalogLoading = false;
    rebuildInventory();
    rememberProductIds();
    listChanged();
}

// Whenever the catalog says which products there are, their records follow
// what is on disk: so a record lost or spoilt is made again.
void ManagerController::rebuildInventory()
{
    if (catalog.error.isEmpty())
        InstalledProducts::rebuildFrom (productsAsInstalled(), channel);

    inventoryWatch.remember();
}

// The shell completions offer these ids without asking the server.
void ManagerController::rememberProductIds() const
{
    if (catalog.error.isNotEmpty())
        return;

    KnownProducts::List list { channel, {} };

    for (const auto& product : catalog.products)
        list.ids.add (product.id);

    KnownProducts::remember (list);
}

juce::Array<Product> ManagerController::productsAsInstalled() const
{
    auto products = catalog.products;

    for (auto& product : products)
        detectInstalledCopy (product);

    return products;
}

juce::Array<Product> ManagerController::listedProducts() const
{
    if (! isShowingFolder())
        return catalog.products;

    juce::Array<Product> held;

    for (const auto& product : catalog.products)
        if (OfflineFolder::holdsPackage (product))
            held.add (product);

    return held;
}

//==============================================================================
void ManagerController::loadAccount()
{
    if (session.isEmpty())
    {
        account.reset();
        setAccountStatus ({}, Tone::plain);
        listChanged();
        return;
    }

    setAccountStatus ("Checking your account...", Tone::working);
    listChanged();

    workers.run ([self = juce::WeakReference<ManagerController> (this), token = session]
    {
        const auto outcome = fetchAccount (token);

        juce::MessageManager::callAsync ([self, token, outcome]
        {
            if (auto* controller = self.get())
                controller->accountArrived (token, outcome);
        });
    });
}

void ManagerController::accountArrived (const juce::String& askedSession, const AccountOutcome& outcome)
{
    // The answer for a session that was left since (a logout, a new login) is dropped.
    if (askedSession != session)
        return;

    accountServer = outcome.server;

    if (outcome.failure.isNotEmpty())
    {
        if (outcome.loggedOut)
        {
            sessionFile().deleteFile();
            session = {};
            account.reset();
        }

        setAccountStatus (outcome.failure, Tone::error);
    }
    else
    {
        account = outcome.account;

        if (storedSessionFailed)
            setAccountStatus (sessionNotStored, Tone::error);
        else
            setAccountStatus ({}, Tone::plain);
    }

    listChanged();
}

//==============================================================================
void ManagerController::startLogout()
{
    setAccountStatus ("Logging out...", Tone::working);

    // Forgotten here first: quitting while the server is slow to answer must
    // never leave the user logged in.
    sessionFile().deleteFile();
    storedSessionFailed = false;

    workers.run ([self = juce::WeakReference<ManagerController> (this), token = session]
    {
        endSession (token);

        juce::MessageManager::callAsync ([self, token]
        {
            if (auto* controller = self.get())
                controller->logoutFinished (token);
        });
    });
}

void ManagerController::logoutFinished (const juce::String& endedSession)
{
    if (endedSession != session)
        return;

    session = {};
    account.reset();
    setAccountStatus ({}, Tone::plain);
    listChanged();
}

//==============================================================================
void ManagerController::startLogin()
{
    if (loginCancel != nullptr)
    {
        cancelRunningLogin();
        return;
    }

    auto cancel = std::make_shared<std::atomic<bool>> (false);
    loginCancel = cancel;
    ++loginNumber;
    setAccountStatus ("Opening your browser...", Tone::working);

    // Every step that comes back goes through here: nothing of a cancelled
    // login, nor of one whose controller is gone, is ever applied.
    auto post = [self = juce::WeakReference<ManagerController> (this), cancel] (std::function<void (ManagerController&)> step)
    {
        juce::MessageManager::callAsync ([self, cancel, step = std::move (step)]
        {
            if (auto* controller = self.get(); controller != nullptr && ! cancel->load())
                step (*controller);
        });
    };

    workers.run ([cancel, post, interval = loginPollInterval]
    {
        BrowserLoginSteps steps;
        steps.showCode = [post] (const juce::String& address, const juce::String& code)
        {
            post ([address, code] (ManagerController& controller) { controller.showLoginCode (address, code); });
        };
        steps.finished = [post] (const juce::Result& result, const juce::String& newSession)
        {
            post ([result, newSession] (ManagerController& controller) { controller.loginFinished (result, newSession); });
        };

        runBrowserLogin (cancel, steps, interval);
    });
}

void ManagerController::cancelLogin (int login)
{
    if (isRunningLogin (login))
        cancelRunningLogin();
}

void ManagerController::cancelRunningLogin()
{
    loginCancel->store (true);
    loginCancel = nullptr;
    loginCode = {};
    setAccountStatus ("Login cancelled.", Tone::plain);
}

void ManagerController::showLoginCode (const juce::String& address, const juce::String& code)
{
    loginCode = code.substring (0, 3) + " " + code.substring (3);
    setAccountStatus ({}, Tone::plain);

    if (onLoginCode)
        onLoginCode (address, loginCode, loginNumber);
}

void ManagerController::loginFinished (const juce::Result& result, const juce::String& newSession)
{
    loginCancel = nullptr;
    loginCode = {};

    if (result.failed())
    {
        setAccountStatus (result.getErrorMessage(), Tone::error);
        return;
    }

    session = newSession;
    storedSessionFailed = ! writeSessionFile (session);

    if (onLoggedIn)
        onLoggedIn();

    loadAccount();
}
