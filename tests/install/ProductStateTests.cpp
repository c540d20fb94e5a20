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

TEST (install, stateComesFromTheInstalledCopyAndItsName)
{
    SandboxHome sandbox;
    EXPECT_EQ (stateOf (onDisk ("1.0")), ProductState::notInstalled);
    EXPECT_EQ (stateText (onDisk ("1.0")), "Not installed");

    makeBundle (Locations::au (named ("Old Synth")), "0.9");
    EXPECT_EQ (stateOf (onDisk ("1.0", { "Old Synth" })), ProductState::underEarlierName);
    // Under an earlier name it is still the same version, as a row says it.
    EXPECT_EQ (stateOf (onDisk ("0.9", { "Old Synth" })), ProductState::underEarlierName);
    EXPECT_EQ (stateText (onDisk ("0.9", { "Old Synth" })), "Up to date");

    makeBundle (Locations::vst3 (named ("Synth")), "1.0");
    EXPECT_EQ (stateOf (onDisk ("1.0", { "Old Synth" })), ProductState::upToDate);
    EXPECT_EQ (stateOf (onDisk ("1.0.1", { "Old Synth" })), ProductState::updateAvailable);
    EXPECT_EQ (stateText (onDisk ("1.0.1")), "Update available: 1.0.1");
    EXPECT_EQ (stateOf (onDisk ("0.9")), ProductState::upToDate);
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
        { withoutApp, true, App::leaveOut },
        { withoutApp, std::nullopt, App::leaveOut },
    };

    for (const auto& [product, choice, expected] : cases)
        EXPECT_EQ (standaloneAppFor (product, choice), expected)
            << product.installedFormats.joinIntoString (",") << " " << (choice.has_value() ? (*choice ? "ticked" : "cleared") : "default");
}
