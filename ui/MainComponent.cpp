#include "ui/MainComponent.h"
#include "app/ApplicationInfo.h"
#include "app/StoredChannel.h"
#include "app/StoredSession.h"
#include "catalog/CatalogFetch.h"
#include "compat/JuceCompat.h"
#include "install/InstalledState.h"
#include "look/ButtonStyle.h"
#include "look/FocusRing.h"
#include "look/Fonts.h"
#include "look/Palette.h"
#include "look/QuenlorAssets.h"
#include "look/TextStyles.h"
#include "platform/Foreground.h"
#include "platform/Platform.h"
#include "server/AccountCalls.h"
#include "server/BrowserLogin.h"

namespace
{
    namespace Colours
    {
        const juce::Colour backgroundTop    { 0xff101217 };
        const juce::Colour backgroundBottom = Palette::deep;
        const juce::Colour divider          = Palette::outline;
        const juce::Colour bright           = Palette::text;
        const juce::Colour betaFill         = Palette::error.withAlpha ((juce::uint8) 0x29);
        const juce::Colour error            = Palette::error;
        const juce::Colour muted            = Palette::muted;
        const juce::Colour avatarFill       = Palette::accent.withAlpha ((juce::uint8) 0x33);
        const juce::Colour accent           = Palette::accent;
        const juce::Colour rule             = Palette::line;
        const juce::Colour codeFill         = Palette::accent.withAlpha ((juce::uint8) 0x1a);
        const juce::Colour codeOutline      = Palette::accent.withAlpha ((juce::uint8) 0xbf);
        const juce::Colour stripText        = Palette::text.withAlpha ((juce::uint8) 0xcc);
        const juce::Colour footer           = Palette::faint;
        const juce::Colour errorCircle      = betaFill;
    }

    const juce::String dotSeparator = juce::String::fromUTF8 ("   \xc2\xb7   ");
    const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

    juce::Font styled (juce::Font font, float kerning)
    {
        font.setExtraKerningFactor (kerning);
        return font;
    }

    juce::Font regular (float height)   { return juce::Font (Quenlor::textOptions (height, Quenlor::Weight::regular)); }
    juce::Font semiBold (float height)  { return juce::Font (Quenlor::textOptions (height, Quenlor::Weight::semiBold)); }
}

MainComponent::MainComponent()
{
    refreshButton.setTooltip ("Refresh");
    refreshButton.setTitle ("Refresh");
    refreshButton.onClick = [this] { refreshClicked(); };
    addAndMakeVisible (refreshButton);

    accountButton.setButtonText ("Log in");
    accountButton.onClick = [this] { accountClicked(); };
    addAndMakeVisible (accountButton);

    newVersionButton.onClick = [this] { newVersionClicked(); };
    addChildComponent (newVersionButton);

    for (auto* button : std::initializer_list<juce::Component*> { &refreshButton, &accountButton, &newVersionButton })
        showFocusRing (*button);

    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (12);
    // Tab goes from row to row, and each row scrolls itself into view.
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    setSize (760, 560);

    session = readSessionToken();
    channel = readChannel();

    loadCatalog();
    loadAccount();
}

MainComponent::~MainComponent()
{
    if (loginCancel != nullptr)
        loginCancel->store (true);
}

//==============================================================================
void MainComponent::refresh()
{
    if (busyRows > 0)
    {
        refreshPending = true;
        return;
    }

    refreshPending = false;
    rows.clear (true);

    for (const auto& catalogProduct : products)
    {
        auto product = catalogProduct;
        detectInstalledCopy (product);

        auto* row = rows.add (new ProductRow (product, productNotes[product.id]));

        juce::Component::SafePointer<MainComponent> safeThis (this);
        row->onNote = [safeThis, id = product.id] (const Note& note)
        {
            juce::MessageManager::callAsync ([safeThis, id, note]
            {
                if (safeThis != nullptr)
                    safeThis->noteArrived (id, note);
            });
        };
        row->onBusyChanged = [this] (bool busy) { rowBusyChanged (busy); };
        list.addAndMakeVisible (row);
    }

    resized();
    repaint();
}

void MainComponent::noteArrived (const juce::String& productId, const Note& note)
{
    productNotes[productId] = note;
    loadAccount();
}

void MainComponent::rowBusyChanged (bool busy)
{
    busyRows = juce::jmax (busyRows + (busy ? 1 : -1), 0);
    refreshButton.setEnabled (busyRows == 0);
    accountButton.setEnabled (busyRows == 0);

    if (busyRows == 0 && refreshPending)
    {
        // Never rebuild inside a row's callback: the rebuild deletes that row.
        juce::Component::SafePointer<MainComponent> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr && safeThis->busyRows == 0 && safeThis->refreshPending)
                safeThis->refresh();
        });
    }
}

void MainComponent::setAccountStatus (const juce::String& text, Tone tone)
{
    accountStatus = text;
    accountTone = tone;

    const auto buttonText = loginCancel != nullptr ? "Cancel login"
                          : session.isNotEmpty()   ? "Log out"
                                                   : "Log in";

    if (accountButton.getButtonText() != buttonText)
        accountButton.setButtonText (buttonText);

    setButtonStyle (accountButton, session.isNotEmpty() || loginCancel != nullptr ? "secondary" : "primary");
    resized();
    repaint();
}

//==============================================================================
void MainComponent::loadCatalog()
{
    catalogStatus = "loading...";
    repaint();

    juce::Component::SafePointer<MainComponent> safeThis (this);
    juce::Thread::launch ([safeThis, loadChannel = channel]
    {
        auto result = fetchCatalog (loadChannel);

        juce::MessageManager::callAsync ([safeThis, loadChannel, result = std::move (result)]() mutable
        {
            if (safeThis != nullptr)
                safeThis->catalogArrived (loadChannel, std::move (result));
        });
    });
}

void MainComponent::catalogArrived (const juce::String& loadedChannel, CatalogResult result)
{
    // A late result for a channel the user has since left is dropped.
    if (loadedChannel != channel)
        return;

    products = std::move (result.products);
    catalogError = result.error;
    managerLatest = result.managerLatest;
    managerUrl = result.managerUrl;
    managerTooOld = result.managerTooOld;
    managerUpdateAvailable = result.managerUpdateAvailable;
    catalogStatus = {};
    refresh();
}

void MainComponent::loadAccount()
{
    if (session.isEmpty())
    {
        account.reset();
        setAccountStatus ({}, Tone::plain);
        refresh();
        return;
    }

    setAccountStatus ("Checking your account...", Tone::working);
    refresh();

    juce::Component::SafePointer<MainComponent> safeThis (this);
    juce::Thread::launch ([safeThis, token = session]
    {
        const auto outcome = fetchAccount (token);

        juce::MessageManager::callAsync ([safeThis, outcome]
        {
            if (safeThis != nullptr)
                safeThis->accountArrived (outcome.failure, outcome.account, outcome.loggedOut);
        });
    });
}

void MainComponent::accountArrived (const juce::String& failure, const LicenceClient::Account& loaded, bool loggedOut)
{
    if (failure.isNotEmpty())
    {
        if (loggedOut)
        {
            session = {};
            account.reset();
        }

        setAccountStatus (failure, Tone::error);
    }
    else
    {
        account = loaded;
        setAccountStatus ({}, Tone::plain);
    }

    refresh();
}

void MainComponent::startLogout()
{
    setAccountStatus ("Logging out...", Tone::working);

    juce::Component::SafePointer<MainComponent> safeThis (this);
    juce::Thread::launch ([safeThis]
    {
        endStoredSession();

        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis == nullptr)
                return;

            safeThis->session = {};
            safeThis->account.reset();
            safeThis->setAccountStatus ({}, Tone::plain);
            safeThis->refresh();
        });
    });
}

//==============================================================================
void MainComponent::startLogin()
{
    if (loginCancel != nullptr)
    {
        loginCancel->store (true);
        loginCancel = nullptr;
        loginCode = {};
        setAccountStatus ("Login cancelled.", Tone::plain);
        return;
    }

    auto cancel = std::make_shared<std::atomic<bool>> (false);
    loginCancel = cancel;
    setAccountStatus ("Opening your browser...", Tone::working);

    juce::Component::SafePointer<MainComponent> safeThis (this);

    // Every step that reaches the window goes through here: nothing of a
    // cancelled login, nor of one whose window is gone, is ever applied.
    auto post = [safeThis, cancel] (std::function<void (MainComponent&)> step)
    {
        juce::MessageManager::callAsync ([safeThis, cancel, step = std::move (step)]
        {
            if (safeThis != nullptr && ! cancel->load())
                step (*safeThis);
        });
    };

    juce::Thread::launch ([cancel, post]
    {
        BrowserLoginSteps steps;
        steps.showCode = [cancel, post] (const juce::String& address, const juce::String& code)
        {
            post ([address, code, cancel] (MainComponent& component) { component.showLoginCode (address, code, cancel); });
        };
        steps.finished = [post] (const juce::Result& result, const juce::String& newSession)
        {
            post ([result, newSession] (MainComponent& component) { component.loginFinished (result, newSession); });
        };

        runBrowserLogin (cancel, steps);
    });
}

void MainComponent::showLoginCode (const juce::String& address, const juce::String& code,
                                   std::shared_ptr<std::atomic<bool>> cancel)
{
    loginCode = code.substring (0, 3) + " " + code.substring (3);
    setAccountStatus ({}, Tone::plain);

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Your login code:  " + loginCode)
                             .withMessage ("Your browser will now open so you can log in with your store account. "
                                           "After that, the page asks for this code.\n\n"
                                           "No need to remember it: it stays at the top of the Quenlor Plugins window.")
                             .withButton ("Open browser")
                             .withButton ("Cancel");

    juce::Component::SafePointer<MainComponent> safeThis (this);
    JuceCompat::showForOptionsAsync (options, [safeThis, address, cancel] (int result)
    {
        if (safeThis == nullptr || cancel->load())
            return;

        if (result == 1)
            Platform::openInBrowser (address);
        else if (safeThis->loginCancel == cancel)
            safeThis->startLogin();
    });
}

void MainComponent::loginFinished (const juce::Result& result, const juce::String& newSession)
{
    loginCancel = nullptr;
    loginCode = {};

    if (result.failed())
    {
        setAccountStatus (result.getErrorMessage(), Tone::error);
        return;
    }

    session = newSession;
    writeSessionFile (session);
    Platform::bringToFront();
    loadAccount();
}

//==============================================================================
void MainComponent::refreshClicked()
{
    if (juce::ModifierKeys::currentModifiers.isAltDown())
    {
        channel = channel == "beta" ? "public" : "beta";
        writeChannel (channel);
    }

    productNotes.clear();
    loadCatalog();
    loadAccount();
}

void MainComponent::accountClicked()
{
    if (session.isEmpty())
        startLogin();
    else
        startLogout();
}

void MainComponent::newVersionClicked()
{
    if (managerUrl.isNotEmpty())
        Platform::openInBrowser (managerUrl);
}

//==============================================================================
juce::String MainComponent::footerText() const
{
    auto text = ApplicationInfo::name + " " + ApplicationInfo::version;

    if (channel == "beta")
        text << dotSeparator << "Beta product list";

    if (managerUpdateAvailable && ! managerTooOld)
        text << dotSeparator << "Version " << managerLatest << " is available";

    return text;
}

juce::String MainComponent::stripText() const
{
    if (accountStatus.isNotEmpty() && accountTone != Tone::working)
        return accountStatus;

    if (session.isNotEmpty())
        return {};

    return "Log in with your Quenlor store account to see your beta products and keep your plug-ins up to date.";
}

bool MainComponent::blocksOnNewVersion() const
{
    return managerTooOld && rows.isEmpty() && catalogError.isNotEmpty();
}

void MainComponent::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();

    const auto hh = juce::jmin (juce::jmax (H, 0), 76);
    const auto by = (hh - 32) / 2;
    auto c = juce::jmax (W - 48, 0);

    const auto refreshWidth = juce::jmin (c, 32);
    refreshButton.setBounds (24 + c - refreshWidth, by, refreshWidth, 32);
    c -= refreshWidth;
    c -= juce::jmin (c, 8);

    const auto accountWidth = juce::jmin (c, loginCancel != nullptr ? 112 : 84);
    accountButton.setBounds (24 + c - accountWidth, by, accountWidth, 32);

    auto avail = juce::jmax (H - 92, 36) - 36;
    auto y = 92;
    accountBox = {};

    if (loginCode.isNotEmpty())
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

    viewport.setBounds (24, y, juce::jmax (W - 36, 0), avail);

    const auto lw = viewport.getWidth() - 12;
    auto ry = 0;

    for (auto* row : rows)
    {
        const auto height = row->hasLowerSection() ? 148 : 112;
        row->setBounds (0, ry, lw, height);
        ry += height + 12;
    }

    list.setSize (lw, juce::jmax (ry, 12) - 12);

    if (blocksOnNewVersion())
    {
        const auto cardH = managerUrl.isNotEmpty() ? 128 : 110;
        placeNewVersionButton (viewport.getY() + (juce::jmax (viewport.getHeight(), 0) - cardH) / 2, cardH);
        return;
    }

    newVersionButton.setVisible (managerUpdateAvailable && managerUrl.isNotEmpty());

    if (! managerUpdateAvailable)
        return;

    if (newVersionButton.getButtonText() != "Download")
        newVersionButton.setButtonText ("Download");

    setButtonStyle (newVersionButton, "secondary");
    const auto fh = juce::jmin (H, 36);
    newVersionButton.setBounds ((int) Fonts::widthOf (Quenlor::textOptions (11.5f, Quenlor::Weight::regular), footerText()) + 36,
                                (H - fh) + (juce::jmax (fh, 6) - 30) / 2, 82, 24);
}

void MainComponent::placeNewVersionButton (int cardY, int cardH)
{
    newVersionButton.setVisible (managerUrl.isNotEmpty());

    if (newVersionButton.getButtonText() != "Get the new version")
    {
        newVersionButton.setButtonText ("Get the new version");
        newVersionButton.repaint();
    }

    setButtonStyle (newVersionButton, "primary");
    const auto cx = viewport.getX() + 40;
    const auto cw = juce::jmax (viewport.getWidth(), 92) - 92;
    newVersionButton.setBounds (cx + (cw - 190) / 2, cardY + cardH - 34, 190, 34);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (Colours::backgroundTop, 0.0f,
                                                       Colours::backgroundBottom, (float) getHeight()));
    g.fillAll();

    paintHeader (g);

    if (loginCode.isNotEmpty())
        paintLoginCode (g);
    else if (accountBox.getWidth() >= 1 && accountBox.getHeight() >= 1)
        paintStatusStrip (g);

    paintFooter (g);

    if (rows.isEmpty())
        paintEmptyState (g);
}

void MainComponent::paintHeader (juce::Graphics& g)
{
    const juce::SharedResourcePointer<Quenlor::Assets> assets;
    auto iw = 0.0f;

    if (auto* wordmark = assets->wordmark.get())
    {
        const auto bounds = wordmark->getDrawableBounds();
        iw = bounds.getHeight() > 0.0f ? 17.0f * bounds.getWidth() / bounds.getHeight() : 0.0f;
        wordmark->drawWithin (g, { 24.0f, 28.5f, iw, 17.0f },
                              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

    const auto ri = juce::roundToInt (iw);
    g.setColour (Colours::divider);
    g.fillRect (juce::Rectangle<float> ((float) (ri + 38), 28.0f, 1.0f, 20.0f));

    const auto title = styled (Quenlor::display (14.0f), 0.06f);
    g.setColour (Colours::bright);
    g.setFont (title);
    g.drawText ("PLUGINS", juce::Rectangle<int> (ri + 53, 26, 200, 24), juce::Justification::centredLeft, true);
    auto tx = ri + 53 + (int) std::ceil (JuceCompat::getStringBounds (title, "PLUGINS").getWidth());

    if (channel == "beta")
    {
        const juce::Rectangle<float> badge ((float) (tx + 10), 28.5f, 44.0f, 19.0f);
        g.setColour (Colours::betaFill);
        g.fillRoundedRectangle (badge, 5.0f);
        g.setColour (Colours::error);
        g.setFont (styled (Quenlor::textOptions (10.5f, Quenlor::Weight::semiBold), 0.08f));
        g.drawText ("BETA", badge, juce::Justification::centred, true);
        tx += 54;
    }

    if (session.isNotEmpty() && account.has_value() && account->email.isNotEmpty())
    {
        const auto emailOptions = Quenlor::textOptions (13.0f, Quenlor::Weight::regular);
        const auto bx = accountButton.getX();
        const auto ew = juce::jmin ((int) Fonts::widthOf (emailOptions, account->email) + 2, bx - tx - 72);

        if (ew > 40)
        {
            const auto lx = bx - ew - 14;
            g.setColour (Colours::muted);
            g.setFont (juce::Font (emailOptions));
            g.drawText (account->email, juce::Rectangle<int> (lx, 0, ew, 76), juce::Justification::centredRight, true);

            const juce::Rectangle<float> avatar ((float) (lx - 34), 25.0f, 26.0f, 26.0f);
            g.setColour (Colours::avatarFill);
            g.fillEllipse (avatar);
            g.setColour (Colours::accent);
            g.setFont (semiBold (13.0f));
            g.drawText (account->email.substring (0, 1).toUpperCase(), avatar, juce::Justification::centred, false);
        }
    }

    g.setColour (Colours::rule);
    g.fillRect (juce::Rectangle<int> (0, 75, getWidth(), 1));
}

void MainComponent::paintLoginCode (juce::Graphics& g) const
{
    const auto box = accountBox.toFloat();
    const juce::Rectangle<float> panel (box.getX() + 0.5f, box.getY() + 0.5f,
                                        juce::jmax (box.getWidth() - 1.0f, 0.0f), juce::jmax (box.getHeight() - 1.0f, 0.0f));
    g.setColour (Colours::codeFill);
    g.fillRoundedRectangle (panel, 12.0f);
    g.setColour (Colours::codeOutline);
    g.drawRoundedRectangle (panel, 12.0f, 1.3f);

    const auto ax = accountBox.getX(), ay = accountBox.getY();
    const auto aw = accountBox.getWidth(), ah = accountBox.getHeight();
    const auto codeFont = styled (Quenlor::textOptions (34.0f, Quenlor::Weight::semiBold), 0.06f);
    const auto inner = juce::jmax (aw - 40, 0);
    const auto kw = juce::jmin (inner, (int) std::ceil (JuceCompat::getStringBounds (codeFont, loginCode).getWidth()) + 8);

    g.setColour (Colours::accent);
    g.setFont (codeFont);
    g.drawText (loginCode, juce::Rectangle<int> (ax + 20 + inner - kw, ay, kw, juce::jmax (ah, 0)),
                juce::Justification::centredRight, false);

    const auto rest = inner - kw;
    const auto tw = rest - juce::jmin (rest, 16);
    const auto ty = ay + (juce::jmax (ah, 0) - 40) / 2;

    g.setColour (Colours::bright);
    g.setFont (styled (Quenlor::textOptions (14.5f, Quenlor::Weight::semiBold), 0.02f));
    g.drawText ("Your login code", juce::Rectangle<int> (ax + 20, ty, tw, 20), juce::Justification::centredLeft, true);

    g.setColour (Colours::muted);
    g.setFont (regular (12.5f));
    g.drawFittedText ("Log in in your browser, then type this code into the page that follows.",
                      juce::Rectangle<int> (ax + 20, ty + 20, tw, 20), juce::Justification::centredLeft, 1);
}

void MainComponent::paintStatusStrip (juce::Graphics& g) const
{
    const auto isError = accountStatus.isNotEmpty() && accountTone == Tone::error;
    const auto accent = isError ? Colours::error : Colours::accent;
    const auto box = accountBox;

    g.setColour (accent.withAlpha ((juce::uint8) 0x17));
    g.fillRoundedRectangle (box.toFloat(), 10.0f);
    g.setColour (accent);
    g.fillEllipse ((float) (box.getX() + 16), (float) (box.getY() + box.getHeight() / 2 - 3), 6.0f, 6.0f);

    g.setColour (isError ? Colours::error : Colours::stripText);
    g.setFont (regular (13.0f));
    g.drawFittedText (stripText(), juce::Rectangle<int> (box.getX() + 32, box.getY(), juce::jmax (box.getWidth() - 46, 0), box.getHeight()),
                      juce::Justification::centredLeft, 2);
}

void MainComponent::paintFooter (juce::Graphics& g) const
{
    const auto H = getHeight();
    const auto fh = juce::jmin (H, 36);
    const juce::Rectangle<int> area (24, H - fh, juce::jmax (getWidth() - 48, 0), juce::jmax (fh, 6) - 6);

    g.setColour (Colours::footer);
    g.setFont (regular (11.5f));
    g.drawText (footerText(), area, juce::Justification::centredLeft, true);

    if (accountStatus.isNotEmpty() && accountTone == Tone::working)
        g.drawText (accountStatus, area, juce::Justification::centredRight, true);
    else if (catalogStatus.isNotEmpty())
        g.drawText ("Checking for updates" + ellipsis, area, juce::Justification::centredRight, true);
}

void MainComponent::paintEmptyState (juce::Graphics& g) const
{
    const auto v = viewport.getBounds();
    const auto cx = v.getX() + 40;
    const auto cw = juce::jmax (v.getWidth(), 92) - 92;
    const auto vh2 = juce::jmax (v.getHeight(), 0);

    if (catalogError.isEmpty())
    {
        g.setColour (Colours::footer);
        g.setFont (regular (14.5f));
        g.drawText (catalogStatus.isNotEmpty() ? "Loading your products" + ellipsis : juce::String ("No products available yet."),
                    juce::Rectangle<int> (cx, v.getY(), cw, vh2), juce::Justification::centred, true);
        return;
    }

    const auto cardH = managerTooOld && managerUrl.isNotEmpty() ? 128 : 110;
    const auto cardY = v.getY() + (vh2 - cardH) / 2;
    const juce::Rectangle<float> circle ((float) (cx + (cw - 34) / 2), (float) cardY, 34.0f, 34.0f);

    g.setColour (Colours::errorCircle);
    g.fillEllipse (circle);
    g.setColour (Colours::error);
    g.setFont (semiBold (19.0f));
    g.drawText ("!", circle, juce::Justification::centred, false);

    const auto buttonShown = newVersionButton.isVisible();
    g.setColour (Colours::bright);
    g.setFont (regular (14.5f));
    g.drawFittedText (catalogError, juce::Rectangle<int> (cx, cardY + 46, cw, cardH - 46 - (buttonShown ? 42 : 0)),
                      juce::Justification::centredTop, buttonShown ? 2 : 3);
}
