#include "ui/MainComponent.h"
#include "common/ApplicationInfo.h"
#include "install/ProductActions.h"
#include "install/ProductsWithUpdates.h"
#include "look/ButtonStyle.h"
#include "look/FocusRing.h"
#include "look/Fonts.h"
#include "look/Palette.h"
#include "platform/Foreground.h"
#include "platform/Platform.h"
#include "storage/StoredChannel.h"
#include "storage/StoredSession.h"
#include "ui/WindowFonts.h"

#include <utility>

namespace
{
    const juce::Colour backgroundTop { 0xff101217 };

    const juce::String dotSeparator = juce::String::fromUTF8 ("   \xc2\xb7   ");

    const char* const loginInvitation =
        "Log in with your Quenlor store account to see your beta products and keep your plug-ins up to date.";

    constexpr int onlineListButtonWidth = 150;

    const juce::String installFromFolderText = juce::String::fromUTF8 ("Install from a folder\xe2\x80\xa6");
}

MainComponent::MainComponent()
    : controller (readSessionToken(), readChannel())
{
    addAndMakeVisible (errorCard);
    addAndMakeVisible (header);
    addChildComponent (accountStrip);
    addAndMakeVisible (productList);
    addAndMakeVisible (footer);

    header.refreshButton.onClick = [this] { refreshClicked(); };
    header.refreshButton.onMenu = [this] { showRefreshMenu(); };
    header.accountButton.onClick = [this] { accountClicked(); };
    header.updateAllButton.onClick = [this] { updateAllClicked(); };

    newVersionButton.onClick = [this] { newVersionClicked(); };
    showFocusRing (newVersionButton);
    addChildComponent (newVersionButton);

    folderButton.setButtonText (installFromFolderText);
    setButtonStyle (folderButton, "secondary");
    folderButton.onClick = [this] { installFromFolderChosen(); };
    showFocusRing (folderButton);
    addChildComponent (folderButton);

    onlineListButton.setButtonText ("Back to online list");
    setButtonStyle (onlineListButton, "secondary");
    onlineListButton.onClick = [this] { controller.showOnlineList(); };
    showFocusRing (onlineListButton);
    addChildComponent (onlineListButton);

    chooseFolder = [this] (std::function<void (const juce::File&)> chosen)
    {
        folderChooser = std::make_unique<juce::FileChooser> ("Choose a folder made by quenlor-plugins download",
                                                             juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                    [chosen] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
    };

    productList.makeRow = [this] (const Product& product) { return makeRow (product); };
    productList.onRebuilt = [this] { showState(); };
    productList.onBusyChanged = [this] { showHeaderButtons(); };

    controller.onStatusChanged = [this] { showState(); };
    controller.onListChanged = [this] { refresh(); };
    controller.onLoginCode = [this] (const juce::String& address, const juce::String& code, int login)
    {
        showLoginCode (address, code, login);
    };
    controller.onLoggedIn = [] { Platform::bringToFront(); };
    controller.onUpdateAllChanged = [this]
    {
        productList.queueChanged();
        showHeaderButtons();
    };
    controller.onInstallChanged = [this] (const juce::String& productId)
    {
        productList.installChanged (productId, controller.isAnyInstallRunning());
    };
    controller.onVerifyChanged = [this] (const juce::String& productId)
    {
        productList.installChanged (productId, controller.isAnyInstallRunning());
    };

    // After every note the account is loaded again, which rebuilds the list
    // to show the note. Posted: a note may come from a row's own click, and
    // the rebuild deletes that row.
    controller.onNote = [safeThis = juce::Component::SafePointer<MainComponent> (this)] (const juce::String&)
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->loadAccount();
        });
    };

    setSize (760, 560);

    loadCatalog();
    loadAccount();
}

MainComponent::~MainComponent() = default;

//==============================================================================
void MainComponent::refresh()
{
    productList.show (controller.listedProducts());

    // Held off, the rows wait; everything else shows the new state at once.
    if (productList.isRebuildPending())
        showState();
}

void MainComponent::showState()
{
    showAccountButton();

    const auto& account = controller.getAccount();
    const auto email = controller.isLoggedIn() && account.has_value() ? account->email : juce::String();
    header.show (controller.getChannel() == "beta", email);
    showHeaderButtons();

    if (controller.getLoginCode().isNotEmpty())
        accountStrip.showCode (controller.getLoginCode());
    else
        accountStrip.showText (stripText(), controller.getAccountStatus().isNotEmpty() && controller.getAccountTone() == Tone::error);

    footer.show (footerText(), footerStatus());
    resized();
    repaint();

    if (onFirstListShown != nullptr && ! controller.isCatalogLoading() && ! productList.isRebuildPending())
        std::exchange (onFirstListShown, nullptr) (productList.isEmpty() ? juce::Array<Product>() : productList.productsShown(),
                                                   controller.getCatalog().error);
}

void MainComponent::showAccountButton()
{
    auto& button = header.accountButton;
    const auto loginRunning = controller.isLoginRunning();
    const auto text = loginRunning              ? "Cancel login"
                    : controller.isLoggedIn()   ? "Log out"
                                                : "Log in";

    if (button.getButtonText() != text)
        button.setButtonText (text);

    setButtonStyle (button, controller.isLoggedIn() || loginRunning ? "secondary" : "primary");
    header.setAccountButtonWide (loginRunning);
}

// "Update all" holds the window as one long install does, also in the
// moment between two of its updates.
void MainComponent::showHeaderButtons()
{
    const auto updatingAll = controller.isUpdatingAll();
    const auto busy = productList.isBusy() || updatingAll;
    header.refreshButton.setEnabled (! busy);
    header.accountButton.setEnabled (! busy);
    onlineListButton.setEnabled (! busy);

    const auto count = updatingAll ? controller.updateAllRemaining() : productsWithUpdates (productList.productsShown()).size();
    header.showUpdateAll (count, updatingAll);
    header.updateAllButton.setEnabled (updatingAll || ! busy);
}

std::unique_ptr<ProductRow> MainComponent::makeRow (const Product& product)
{
    auto row = std::make_unique<ProductRow> (controller, product);

    row->onUninstallChosen = [safeThis = juce::Component::SafePointer<MainComponent> (this), id = product.id, name = product.name]
    {
        if (safeThis != nullptr)
            safeThis->askToUninstall (id, name);
    };

    return row;
}

void MainComponent::setAccountStatus (const juce::String& text, Tone tone)  { controller.setAccountStatus (text, tone); }
void MainComponent::loadAccount()                                           { controller.loadAccount(); }
void MainComponent::loadCatalog()                                           { controller.loadCatalog(); }
void MainComponent::startLogin()                                            { controller.startLogin(); }
void MainComponent::startLogout()                                           { controller.startLogout(); }

void MainComponent::loginFinished (const juce::Result& result, const juce::String& newSession)
{
    controller.loginFinished (result, newSession);
}

//==============================================================================
void MainComponent::showLoginCode (const juce::String& address, const juce::String& code, int login)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Your login code:  " + code)
                             .withMessage ("Your browser will now open so you can log in with your store account. "
                                           "After that, the page asks for this code.\n\n"
                                           "No need to remember it: it stays at the top of the Quenlor Plugins window.")
                             .withButton ("Open browser")
                             .withButton ("Cancel");

    juce::Component::SafePointer<MainComponent> safeThis (this);
    askUser (options, [safeThis, address, login] (int result)
    {
        // The box of an earlier login neither opens nor cancels anything.
        if (safeThis == nullptr || ! safeThis->controller.isRunningLogin (login))
            return;

        if (result == 1)
            Platform::openInBrowser (address);
        else
            safeThis->controller.cancelLogin (login);
    });
}

void MainComponent::askToUninstall (const juce::String& productId, const juce::String& productName)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Uninstall " + productName + "?")
                             .withMessage ("This moves its AU, VST3 and standalone app (if installed) to the Trash.")
                             .withButton ("Uninstall")
                             .withButton ("Cancel");

    juce::Component::SafePointer<MainComponent> safeThis (this);
    askUser (options, [safeThis, productId] (int result)
    {
        if (result == 1 && safeThis != nullptr)
            safeThis->uninstallConfirmed (productId);
    });
}

void MainComponent::uninstallConfirmed (const juce::String& productId)
{
    // The list may have been rebuilt while the question was open: the product
    // is looked up again, as it is listed now.
    if (const auto* row = productList.rowFor (productId))
        controller.uninstall (row->getProduct());
    else
        controller.noteArrived (productId, { false, ProductActions::uninstallNotListed });
}

//==============================================================================
void MainComponent::refreshClicked()
{
    controller.reload (juce::ModifierKeys::currentModifiers.isAltDown());
}

// Refresh's menu (a right-click, Control-click on a Mac, or Shift+F10) offers
// the other lists: a folder of installers made by `quenlor-plugins download`,
// and the way back.
void MainComponent::showRefreshMenu()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);
    juce::PopupMenu menu;

    menu.addItem ("Refresh", [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->controller.reload (false);
    });

    menu.addItem (installFromFolderText, [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->installFromFolderChosen();
    });

    if (controller.isShowingFolder())
    {
        menu.addItem ("Back to online list", [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->controller.showOnlineList();
        });
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (header.refreshButton));
}

void MainComponent::installFromFolderChosen()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    chooseFolder ([safeThis] (const juce::File& folder)
    {
        if (safeThis != nullptr && folder != juce::File())
            safeThis->controller.showFolder (folder);
    });
}

void MainComponent::updateAllClicked()
{
    if (controller.isUpdatingAll())
        controller.stopUpdateAll();
    else
        controller.startUpdateAll();
}

void MainComponent::accountClicked()
{
    if (controller.isLoggedIn())
        startLogout();
    else
        startLogin();
}

void MainComponent::newVersionClicked()
{
    if (const auto& url = controller.getCatalog().managerUrl; url.isNotEmpty())
        Platform::openInBrowser (url);
}

//==============================================================================
juce::String MainComponent::footerText() const
{
    const auto& catalog = controller.getCatalog();
    auto text = ApplicationInfo::name + " " + ApplicationInfo::version;

    if (controller.getChannel() == "beta")
        text << dotSeparator << "Beta product list";

    if (catalog.managerUpdateAvailable && ! catalog.managerTooOld)
        text << dotSeparator << "Version " << catalog.managerLatest << " is available";

    return text;
}

juce::String MainComponent::footerStatus() const
{
    if (controller.getAccountStatus().isNotEmpty() && controller.getAccountTone() == Tone::working)
        return controller.getAccountStatus();

    if (controller.isCatalogLoading())
        return "Checking for updates" + WindowFonts::ellipsis;

    return {};
}

juce::String MainComponent::stripText() const
{
    if (controller.isShowingFolder())
        return juce::String::fromUTF8 ("From the folder \xe2\x80\x9c") + controller.getShownFolder().getFileName()
             + juce::String::fromUTF8 ("\xe2\x80\x9d: installs use its packages, each checked first.");

    if (controller.getAccountStatus().isNotEmpty() && controller.getAccountTone() != Tone::working)
        return controller.getAccountStatus();

    // Logged in, or a login starting: nothing to invite to.
    if (controller.isLoggedIn() || controller.isLoginRunning())
        return {};

    return loginInvitation;
}

bool MainComponent::blocksOnNewVersion() const
{
    const auto& catalog = controller.getCatalog();
    return catalog.managerTooOld && productList.isEmpty() && catalog.error.isNotEmpty();
}

void MainComponent::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();

    header.setBounds (0, 0, W, juce::jmin (juce::jmax (H, 0), 76));

    auto avail = juce::jmax (H - 92, 36) - 36;
    auto y = 92;
    accountBox = {};

    if (controller.getLoginCode().isNotEmpty())
        accountBox = { 24, 92, juce::jmax (W - 48, 0), juce::jmin (avail, 78) };
    else if (stripText().isNotEmpty())
        accountBox = { 24, 92, juce::jmax (W - 48, 0), juce::jmin (avail, 40) };

    avail -= accountBox.getHeight();

    if (accountBox.getWidth() >= 1 && accountBox.getHeight() >= 1)
    {
        const auto gap = juce::jmin (avail, 12);
        y = 92 + accountBox.getHeight() + gap;
        avail -= gap;
    }

    accountStrip.placeBox (accountBox);
    placeOnlineListButton();
    productList.setBounds (24, y, juce::jmax (W - 36, 0), avail);
    errorCard.setBounds (productList.getBounds());
    errorCard.setVisible (productList.isEmpty());

    const auto fh = juce::jmin (H, 36);
    footer.setBounds (0, H - fh, W, fh);

    placeNewVersionButton();
    placeFolderButton();
    showEmptyState();
}

// Without the online list, the error card offers a folder of installers instead.
void MainComponent::placeFolderButton()
{
    const auto& catalog = controller.getCatalog();
    const auto shown = productList.isEmpty() && catalog.error.isNotEmpty() && ! catalog.managerTooOld;
    folderButton.setVisible (shown);

    if (shown)
        folderButton.setBounds (cardButtonBounds());
}

// A button under the error card's text, centred in the card.
juce::Rectangle<int> MainComponent::cardButtonBounds() const
{
    const auto list = productList.getBounds();
    const auto cardH = ErrorCard::cardHeight (true);
    const auto cardY = list.getY() + ErrorCard::cardTop (list.getHeight(), cardH);
    const auto cw = juce::jmax (list.getWidth(), 92) - 92;
    return { list.getX() + 40 + (cw - 190) / 2, cardY + cardH - 34, 190, 34 };
}

// Inside the strip, at its right end, while a folder's products are listed.
void MainComponent::placeOnlineListButton()
{
    const auto shown = controller.isShowingFolder() && controller.getLoginCode().isEmpty() && ! accountBox.isEmpty();
    onlineListButton.setVisible (shown);
    accountStrip.reserveRight (shown ? onlineListButtonWidth + 12 : 0);

    if (shown)
        onlineListButton.setBounds (accountBox.getRight() - onlineListButtonWidth - 6,
                                    accountBox.getCentreY() - 14, onlineListButtonWidth, 28);
}

void MainComponent::showEmptyState()
{
    const auto& catalog = controller.getCatalog();
    const auto tall = (catalog.managerTooOld && catalog.managerUrl.isNotEmpty()) || folderButton.isVisible();

    if (catalog.error.isNotEmpty())
        errorCard.showError (catalog.error, tall, newVersionButton.isVisible() || folderButton.isVisible());
    else if (controller.isCatalogLoading())
        errorCard.showLoading();
    else
        errorCard.showNoProducts();
}

void MainComponent::placeNewVersionButton()
{
    const auto& catalog = controller.getCatalog();

    if (blocksOnNewVersion())
    {
        newVersionButton.setVisible (catalog.managerUrl.isNotEmpty());

        if (newVersionButton.getButtonText() != "Get the new version")
        {
            newVersionButton.setButtonText ("Get the new version");
            newVersionButton.repaint();
        }

        setButtonStyle (newVersionButton, "primary");
        newVersionButton.setBounds (cardButtonBounds());
        return;
    }

    newVersionButton.setVisible (catalog.managerUpdateAvailable && catalog.managerUrl.isNotEmpty());

    if (! catalog.managerUpdateAvailable)
        return;

    if (newVersionButton.getButtonText() != "Download")
        newVersionButton.setButtonText ("Download");

    setButtonStyle (newVersionButton, "secondary");
    const auto H = getHeight();
    const auto fh = juce::jmin (H, 36);
    newVersionButton.setBounds ((int) Fonts::widthOf (Quenlor::textOptions (11.5f, Quenlor::Weight::regular), footerText()) + 36,
                                (H - fh) + (juce::jmax (fh, 6) - 30) / 2, 82, 24);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (backgroundTop, 0.0f, Palette::deep, (float) getHeight()));
    g.fillAll();
}
