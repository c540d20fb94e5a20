#include "ui/ProductRow.h"
#include "install/ProductState.h"
#include "look/ButtonStyle.h"
#include "look/FocusRing.h"
#include "look/Fonts.h"
#include "look/Palette.h"
#include "look/Pill.h"
#include "look/QuenlorAssets.h"
#include "look/TextStyles.h"

namespace
{
    namespace Colours
    {
        const juce::Colour cardFill     { 0xff14161b };
        const juce::Colour cardOutline  = Palette::line;
        const juce::Colour tileTop      { 0xff32353b };
        const juce::Colour tileBottom   = Palette::deep;
        const juce::Colour tileOutline  = Palette::outline;
        const juce::Colour accent       = Palette::accent;
        const juce::Colour bright       = Palette::text;
        const juce::Colour muted        = Palette::muted;
        const juce::Colour notInstalled = Palette::faint;
        const juce::Colour good         = Palette::good;
        const juce::Colour failed       = Palette::error;
        const juce::Colour track        { 0x1affffff };
        const juce::Colour fromFolder   = Palette::text;
    }

    const char* const fromFolderLabel = "From folder";

    const juce::String waitingText = juce::String::fromUTF8 ("Waiting to update\xe2\x80\xa6");

    constexpr int progressWidth = 230;
    constexpr int sweepWidth = 69;

    const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");

    // The sizes every part of the row derives from its width and height.
    struct Metrics
    {
        explicit Metrics (const juce::Component& row)
            : w (row.getWidth()), h (row.getHeight()) {}

        int w, h;
        int cw = juce::jmax (w - 36, 0);
        int tw = juce::jmin (cw, 76);
        int th = juce::jmin (juce::jmax (h - 36, 0), 76);
        int g = juce::jmin (cw - tw, 16);
        int tx = 18 + tw + g;
        int cy = 7 + (th - 32) / 2;
        int ls = juce::jmax (h, 108) - 108;
    };

    juce::Font nameFont()
    {
        juce::Font font (Quenlor::textOptions (18.0f, Quenlor::weightFromName ("Semibold")));
        font.setExtraKerningFactor (0.025f);
        return font;
    }

    juce::FontOptions smallOptions()
    {
        return Quenlor::textOptions (12.5f, Quenlor::weightFromName ("Regular"));
    }

    juce::Font smallFont()
    {
        return juce::Font (smallOptions());
    }

    juce::String initialsOf (const juce::String& name)
    {
        auto pieces = juce::StringArray::fromTokens (name, " ", "");
        pieces.removeEmptyStrings();

        juce::String initials;

        for (int i = 0; i < juce::jmin (pieces.size(), 2); ++i)
            initials << juce::String::charToString (pieces[i][0]).toUpperCase();

        return initials;
    }
}

namespace
{
    // A note of its own wins; without one, a copy that visibly lost files
    // says so, in the look of a failed action.
    Note noteFor (const ManagerController& controller, const Product& product)
    {
        const auto kept = controller.noteFor (product.id);

        if (kept.text.isEmpty() && controller.copyLooksDamaged (product))
            return { false, "Some files of " + product.name + " have changed or are missing." };

        return kept;
    }
}

ProductRow::ProductRow (ManagerController& controllerToUse, Product productToShow)
    : controller (controllerToUse), product (std::move (productToShow)), note (noteFor (controller, product))
{
    // The list finds a focused control again by these names after a rebuild.
    mainButton.setComponentID ("main");
    appToggle.setComponentID ("app");
    moreButton.setComponentID ("more");
    openAppButton.setComponentID ("open-app");

    mainButton.setButtonText (isInstalled() ? "Update" : "Install");
    setButtonStyle (mainButton, "primary");
    mainButton.onClick = [this] { controller.startInstall (product); };
    addChildComponent (mainButton);
    showMainButton = offeredAction (product) != ProductAction::none;

    // What the user answered in an earlier row of the product is shown, and
    // counts as chosen. On a copy without its app the box starts clear.
    appToggle.setButtonText ("Also install standalone app");
    appToggle.setToggleState (! isInstalled() && controller.appChoice (product.id).value_or (true), juce::dontSendNotification);
    appToggle.onClick = [this] { appToggleClicked(); };
    addChildComponent (appToggle);
    showAppToggle = ! isInstalled() || controller.offersMissingApp (product);

    moreButton.setTooltip ("More");
    moreButton.onClick = [this] { showMoreMenu(); };
    addChildComponent (moreButton);
    showMoreButton = isInstalled();

    openAppButton.setButtonText ("Open app");
    setButtonStyle (openAppButton, "secondary");
    openAppButton.onClick = [this] { controller.openApp (product); };
    addChildComponent (openAppButton);
    hasApp = product.installedFormats.contains ("App");

    // The controls' texts are the same in every row; their titles say which product they act on.
    mainButton.setTitle (mainButton.getButtonText() + ", " + product.name);
    openAppButton.setTitle ("Open app, " + product.name);
    moreButton.setTitle ("More, " + product.name);
    appToggle.setTitle ("Also install standalone app, " + product.name);

    for (auto* control : std::initializer_list<juce::Component*> { &openAppButton, &mainButton, &moreButton, &appToggle })
        showFocusRing (*control);

    setTitle (product.name);
    installChanged();
}

ProductRow::~ProductRow() = default;

bool ProductRow::isInstalled() const
{
    return ::isInstalled (product);
}

bool ProductRow::updateAvailable() const
{
    return hasUpdate (product);
}

bool ProductRow::showsLowerText() const
{
    return note.text.isNotEmpty() || (updateAvailable() && product.notes.isNotEmpty());
}

bool ProductRow::hasLowerSection() const
{
    return showAppToggle || showsLowerText();
}

// A row at work or waiting its turn offers nothing that would start a
// second job on its product.
void ProductRow::showControls()
{
    const auto idle = ! busy && ! waiting;
    mainButton.setVisible (showMainButton && idle);
    moreButton.setVisible (showMoreButton && idle);
    openAppButton.setVisible (hasApp && idle);
    appToggle.setVisible (showAppToggle);
    appToggle.setEnabled (idle);
}

void ProductRow::installChanged()
{
    busy = controller.isInstalling (product.id) || controller.isVerifying (product.id);
    waiting = ! busy && controller.isWaitingToUpdate (product.id);
    showControls();

    if (! busy)
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (30);

    describeForScreenReaders();
    repaint();
}

juce::String ProductRow::busyText() const
{
    if (controller.isVerifying (product.id))
        return "Verifying...";

    const auto reported = controller.installProgress (product.id);
    return reported.has_value() ? reported->text : juce::String();
}

double ProductRow::progress() const
{
    if (const auto verified = controller.verifyProgress (product.id))
        return *verified;

    const auto reported = controller.installProgress (product.id);
    return reported.has_value() ? reported->fraction : -1.0;
}

// Damage is known from a finished check, or seen by the list's quick look.
bool ProductRow::offersRepair() const
{
    const auto check = controller.lastCheckOf (product.id);
    return (check.has_value() && check->isDamaged()) || (! note.ok && controller.copyLooksDamaged (product));
}

// On an installed copy the tick is the request itself: the app is added now,
// as an install of the product with the app asked for adds it.
void ProductRow::appToggleClicked()
{
    controller.setAppChoice (product.id, appToggle.getToggleState());

    if (isInstalled() && appToggle.getToggleState())
        controller.startInstall (product);
}

void ProductRow::showMoreMenu()
{
    juce::PopupMenu menu;

    if (isInstalled())
    {
        // The menu may outlive the row: what it starts goes through the controller, by copy.
        menu.addItem ("Verify", [&controller = controller, installed = product] { controller.startVerify (installed); });

        if (offersRepair())
            menu.addItem ("Repair", [&controller = controller, installed = product] { controller.startRepair (installed); });

        menu.addItem (juce::String::fromUTF8 ("Uninstall\xe2\x80\xa6"), [chosen = onUninstallChosen]
        {
            if (chosen)
                chosen();
        });
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (moreButton));
}

void ProductRow::timerCallback()
{
    sweepPhase = static_cast<float> (std::fmod (sweepPhase + 0.022, 1.0));
    repaint();
}

//==============================================================================
void ProductRow::resized()
{
    const Metrics m (*this);
    auto c = m.cw;

    const auto place = [&] (juce::Component& button, bool offered, int preferredWidth)
    {
        if (! offered)
            return;

        const auto width = juce::jmin (c, preferredWidth);
        c -= width;
        button.setBounds (c + 18, m.cy, width, 32);
        c -= juce::jmin (c, 8);
    };

    place (moreButton, showMoreButton, 32);
    place (mainButton, showMainButton, 96);
    place (openAppButton, hasApp, 96);
    textRight = c + 10;

    // The tick box moves right whenever the lower section has a text to show,
    // so that release notes of a product not yet installed stay readable too.
    const auto t = juce::jmin (m.cw, 210);
    const auto toggleX = showsLowerText() ? 18 + m.cw - t - (210 - t) / 2
                                          : 18 - (210 - t) / 2;
    appToggle.setBounds (toggleX, 107 + (m.ls - 24) / 2, 210, 24);
}

void ProductRow::paint (juce::Graphics& g)
{
    paintCard (g);
    paintTexts (g);

    if (busy)
        paintProgress (g);
    else if (waiting)
        paintWaiting (g);

    if (hasLowerSection())
        paintLowerSection (g);
}

void ProductRow::paintCard (juce::Graphics& g) const
{
    const Metrics m (*this);
    const juce::Rectangle<float> card (0.5f, 0.5f, (float) juce::jmax (m.w - 1, 0), (float) juce::jmax (m.h - 1, 0));
    g.setColour (Colours::cardFill);
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (Colours::cardOutline);
    g.drawRoundedRectangle (card, 12.0f, 1.0f);

    const juce::Rectangle<float> tile (18.0f, 18.0f, (float) m.tw, (float) m.th);
    g.setGradientFill (juce::ColourGradient (Colours::tileTop, 18.0f, 18.0f,
                                             Colours::tileBottom, 18.0f + (float) m.tw, 18.0f + (float) m.th, false));
    g.fillRoundedRectangle (tile, 14.0f);
    g.setColour (Colours::tileOutline);
    g.drawRoundedRectangle ({ 18.5f, 18.5f, (float) juce::jmax (m.tw - 1, 0), (float) juce::jmax (m.th - 1, 0) }, 14.0f, 1.0f);

    g.setColour (Colours::accent);
    g.setFont (Quenlor::display (22.0f));
    g.drawText (initialsOf (product.name), tile, juce::Justification::centred, false);
}

juce::String ProductRow::versionLine() const
{
    if (isInstalled())
        return "Version " + product.installedVersion + separator + product.installedFormats.joinIntoString (", ");

    auto line = "Version " + product.version;

    if (product.size >= 1)
        line << separator << juce::File::descriptionOfSizeInBytes (product.size) << " download";

    return line;
}

juce::String ProductRow::stateText() const
{
    return ::stateText (product);
}

void ProductRow::describeForScreenReaders()
{
    juce::StringArray parts { versionLine().replace (separator, ", "), stateText() };

    if (isFromFolder())
        parts.add ("Installs from the folder " + product.packageFile.getParentDirectory().getParentDirectory().getFileName());

    if (busy)
        parts.add (busyText());

    if (waiting)
        parts.add (waitingText);

    if (note.text.isNotEmpty())
        parts.add (note.text);

    setDescription (parts.joinIntoString (". "));
}

std::unique_ptr<juce::AccessibilityHandler> ProductRow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void ProductRow::focusOfChildComponentChanged (FocusChangeType)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (viewport == nullptr || ! hasKeyboardFocus (true))
        return;

    const auto area = getBoundsInParent();
    const auto view = viewport->getViewArea();

    if (area.getY() < view.getY())
        viewport->setViewPosition (view.getX(), area.getY());
    else if (area.getBottom() > view.getBottom())
        viewport->setViewPosition (view.getX(), area.getBottom() - view.getHeight());
}

void ProductRow::paintTexts (juce::Graphics& g) const
{
    const Metrics m (*this);
    const auto right = busy || waiting ? juce::jmin (m.cw - 228, statusArea().getX() - 12) : textRight;

    g.setColour (Colours::bright);
    g.setFont (nameFont());
    g.drawText (product.name, juce::Rectangle<int> (m.tx, 19, right - m.tx, 24), juce::Justification::centredLeft, true);

    g.setColour (Colours::muted);
    g.setFont (smallFont());
    g.drawText (versionLine(), juce::Rectangle<int> (m.tx, 44, right - m.tx, 18), juce::Justification::centredLeft, true);

    const auto pillX = (float) m.tx;
    const auto pillY = (float) (m.th - 5);

    const auto action = offeredAction (product);
    const auto pillColour = action == ProductAction::install ? Colours::notInstalled
                          : action == ProductAction::none    ? Colours::good
                                                             : Colours::accent;
    const auto stateWidth = drawPill (g, pillX, pillY, stateText(), pillColour);

    if (isFromFolder())
        drawPill (g, pillX + stateWidth + 8.0f, pillY, fromFolderLabel, Colours::fromFolder);
}

bool ProductRow::isFromFolder() const
{
    return product.packageFile != juce::File();
}

int ProductRow::progressX() const
{
    const Metrics m (*this);
    const auto bw = juce::jmin (m.cw - m.tw - m.g, progressWidth);
    return 18 + m.cw - bw - (progressWidth - bw) / 2;
}

// A status wider than the bar, such as a download's amounts and time left,
// reaches further left, and the name and version give way to it.
juce::Rectangle<int> ProductRow::statusArea() const
{
    const Metrics m (*this);
    const auto right = progressX() + progressWidth;
    const auto width = juce::jmax (progressWidth, juce::roundToInt (Fonts::widthOf (smallOptions(), busyText())));
    const auto left = juce::jmin (progressX(), juce::jmax (m.tx, right - width));
    return { left, (m.th - 32) / 2 + 7, right - left, 20 };
}

void ProductRow::paintProgress (juce::Graphics& g) const
{
    const Metrics m (*this);
    const auto bx = progressX();
    const auto y0 = (m.th - 32) / 2;

    g.setColour (Colours::muted);
    g.setFont (smallFont());
    g.drawText (busyText(), statusArea(), juce::Justification::centredRight, true);

    const juce::Rectangle<float> trackArea ((float) bx, (float) (y0 + 33), (float) progressWidth, 4.0f);
    g.setColour (Colours::track);
    g.fillRoundedRectangle (trackArea, 2.0f);

    g.setColour (Colours::accent);

    if (const auto fraction = progress(); fraction >= 0.0)
    {
        const auto filled = juce::jmax ((float) (juce::jmin (fraction, 1.0) * progressWidth), 4.0f);
        g.fillRoundedRectangle (trackArea.withWidth (filled), 2.0f);
        return;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (trackArea.toNearestInt());
    g.fillRoundedRectangle ((float) (bx - sweepWidth) + sweepPhase * (float) (progressWidth + sweepWidth),
                            (float) (y0 + 33), (float) sweepWidth, 4.0f, 2.0f);
}

// Where the buttons were, in the words of a running install's status.
void ProductRow::paintWaiting (juce::Graphics& g) const
{
    const Metrics m (*this);
    g.setColour (Colours::muted);
    g.setFont (smallFont());
    g.drawText (waitingText, statusArea().withY (m.cy).withHeight (32), juce::Justification::centredRight, true);
}

void ProductRow::paintLowerSection (juce::Graphics& g) const
{
    const Metrics m (*this);
    g.setColour (Colours::cardOutline);
    g.fillRect (juce::Rectangle<int> (18, m.th + 30, m.cw, 1));

    const auto nw = m.cw - (showAppToggle ? juce::jmin (m.cw, 220) : 0);
    g.setFont (smallFont());

    if (note.text.isNotEmpty())
    {
        g.setColour (note.ok ? Colours::good : Colours::failed);
        g.fillEllipse (19.0f, (float) (107 + m.ls / 2 - 3), 6.0f, 6.0f);
        g.setColour (note.ok ? Colours::bright : Colours::failed);
        g.drawFittedText (note.text, juce::Rectangle<int> (32, 107, juce::jmax (nw, 14) - 14, m.ls),
                          juce::Justification::centredLeft, 2, 1.0f);
    }
    else if (updateAvailable() && product.notes.isNotEmpty())
    {
        g.setColour (Colours::muted);
        g.drawFittedText ("What's new in " + product.version + ": " + product.notes,
                          juce::Rectangle<int> (18, 107, nw, m.ls), juce::Justification::centredLeft, 2, 1.0f);
    }
}
