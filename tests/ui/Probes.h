#pragma once

#include "ui/MainComponent.h"
#include "ui/ProductRow.h"

// Reach into a row's or the main component's state, so that layout and
// painting can be checked for states that otherwise take a running install
// or a server's answer to reach.
struct ProductRowProbe
{
    static void setBusy (ProductRow& row, bool busy, const juce::String& text)  { row.setBusy (busy, text); }
    static void setProgress (ProductRow& row, double fraction)                  { row.progress = fraction; }
    static int textRight (const ProductRow& row)                                { return row.textRight; }
    static juce::TextButton& mainButton (ProductRow& row)                       { return row.mainButton; }
    static juce::TextButton& openAppButton (ProductRow& row)                    { return row.openAppButton; }
    static juce::Button& moreButton (ProductRow& row)                           { return row.moreButton; }
    static juce::ToggleButton& appToggle (ProductRow& row)                      { return row.appToggle; }
    static bool timerRunning (const ProductRow& row)                            { return row.isTimerRunning(); }
    static const Product& product (const ProductRow& row)                       { return row.product; }
    static void askToUninstall (ProductRow& row)                                { row.askToUninstall(); }
};

struct MainComponentProbe
{
    using Tone = MainComponent::Tone;

    static juce::OwnedArray<ProductRow>& rows (MainComponent& c)        { return c.rows; }
    static juce::Viewport& viewport (MainComponent& c)                  { return c.viewport; }
    static juce::Component& list (MainComponent& c)                     { return c.list; }
    static juce::Button& refreshButton (MainComponent& c)               { return c.refreshButton; }
    static juce::TextButton& accountButton (MainComponent& c)           { return c.accountButton; }
    static juce::TextButton& newVersionButton (MainComponent& c)        { return c.newVersionButton; }
    static juce::Rectangle<int> accountBox (MainComponent& c)           { return c.accountBox; }
    static bool refreshPending (MainComponent& c)                       { return c.refreshPending; }
    static int busyRows (MainComponent& c)                              { return c.busyRows; }
    static juce::String channel (MainComponent& c)                      { return c.channel; }
    static juce::String session (MainComponent& c)                      { return c.session; }
    static std::map<juce::String, Note>& notes (MainComponent& c)       { return c.productNotes; }
    static const juce::Array<Product>& products (MainComponent& c)      { return c.products; }

    static void deliverCatalog (MainComponent& c, const juce::String& channel, CatalogResult result)
    {
        c.catalogArrived (channel, std::move (result));
    }

    static void logIn (MainComponent& c, const juce::String& session, const juce::String& email)
    {
        c.session = session;
        c.account = LicenceClient::Account { email };
        c.setAccountStatus ({}, Tone::plain);
    }

    static void waitForCode (MainComponent& c, const juce::String& code)
    {
        c.loginCancel = std::make_shared<std::atomic<bool>> (false);
        c.loginCode = code;
        c.setAccountStatus ({}, Tone::plain);
    }

    static bool catalogLoading (MainComponent& c)                       { return c.catalogStatus.isNotEmpty(); }

    /** The catalog or the account is still being loaded. */
    static bool loading (MainComponent& c)
    {
        return catalogLoading (c) || (c.accountStatus.isNotEmpty() && c.accountTone == Tone::working);
    }
    static juce::String catalogError (MainComponent& c)                 { return c.catalogError; }

    static void clickRefresh (MainComponent& c)  { c.refreshClicked(); }
};
