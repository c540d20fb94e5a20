#include "install/InstalledState.h"
#include "install/Locations.h"
#include "install/ProductState.h"
#include "install/StandaloneAppChoice.h"
#include "support/Products.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace
{
    Product onDisk (const juce::String& catalogVersion, juce::StringArray former = {})
    {
        auto product = named ("Synth", std::move (former));
        product.version = catalogVersion;
        detectInstalledCopy (product);
        return product;
    }
}

TEST (install, stateAndActionComeFromTheInstalledCopyAndItsName)
{
    SandboxHome sandbox;
    const auto expect = [] (const Product& product, ProductState state, ProductAction action, const char* text)
    {
        EXPECT_EQ (stateOf (product), state) << text;
        EXPECT_EQ (offeredAction (product), action) << text;
        EXPECT_EQ (stateText (product), text);
    };

    expect (onDisk ("1.0"), ProductState::notInstalled, ProductAction::install, "Not installed");

    // Under an earlier name, the move to the current name is offered whatever the versions say.
    makeBundle (Locations::au (named ("Old Synth")), "0.9");
    expect (onDisk ("1.0", { "Old Synth" }), ProductState::underEarlierName, ProductAction::moveToCurrentName, "Installed under an earlier name");
    expect (onDisk ("0.9", { "Old Synth" }), ProductState::underEarlierName, ProductAction::moveToCurrentName, "Installed under an earlier name");

    makeBundle (Locations::vst3 (named ("Synth")), "1.0");
    expect (onDisk ("1.0", { "Old Synth" }), ProductState::upToDate, ProductAction::none, "Up to date");
    expect (onDisk ("1.0.1", { "Old Synth" }), ProductState::updateAvailable, ProductAction::update, "Update available: 1.0.1");
    expect (onDisk ("0.9"), ProductState::upToDate, ProductAction::none, "Up to date");
}

TEST (install, standaloneAppFollowsTheInstalledFormatsOrTheUsersChoice)
{
    using App = InstallJob::StandaloneApp;

    Product fresh;
    Product withApp;
    withApp.installedVersion = "1.0";
    withApp.installedFormats = { "AU", "VST3", "App" };
    Product withoutApp = withApp;
    withoutApp.installedFormats = { "AU", "VST3" };

    const std::tuple<Product, std::optional<bool>, App> cases[] {
        { fresh, std::nullopt, App::placeIfInPackage },
        { fresh, true, App::place },
        { fresh, false, App::leaveOut },
        { withApp, false, App::place },
        { withApp, std::nullopt, App::place },
        { withoutApp, true, App::placeIfInPackage },   // the app asked for now is added, if the package has one
        { withoutApp, std::nullopt, App::leaveOut },
    };

    for (const auto& [product, choice, expected] : cases)
        EXPECT_EQ (standaloneAppFor (product, choice), expected)
            << product.installedFormats.joinIntoString (",") << " " << (choice.has_value() ? (*choice ? "ticked" : "cleared") : "default");
}
