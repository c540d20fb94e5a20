// Times one rebuild of the product list: 500 products, half of them
// installed, every rebuild reading the bundles on disk and building every row
// anew. Prints the median of many rebuilds against the one-frame target.

#include "server/ServerSettings.h"
#include "support/Sandbox.h"
#include "ui/Probes.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace
{
    constexpr int productCount = 500;
    constexpr int rebuilds = 41;

    CatalogResult makeCatalog (const SandboxHome& sandbox)
    {
        CatalogResult catalog;

        for (int i = 0; i < productCount; ++i)
        {
            Product product;
            product.id = "product-" + juce::String (i);
            product.name = "Product " + juce::String (i);
            product.version = "1.2.0";
            product.bundleName = "Bundle" + juce::String (i);
            product.size = 5242880;
            product.notes = i % 3 == 0 ? "Better sound." : "";
            product.formerBundles = { "Former" + juce::String (i) };
            catalog.products.add (product);

            if (i % 2 == 0)
            {
                makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/Components/Bundle" + juce::String (i) + ".component"), "1.1.0");
                makeBundle (sandbox.home().getChildFile ("Library/Audio/Plug-Ins/VST3/Bundle" + juce::String (i) + ".vst3"), "1.1.0");
            }
        }

        return catalog;
    }
}

int main()
{
    SandboxHome sandbox;
    juce::ScopedJuceInitialiser_GUI framework;

    // Nothing listens here: the component's own loads fail at once.
    ServerSettings::pointAtTestServer ("http://127.0.0.1:9", "http://127.0.0.1:9/store/login",
                                       LicenceClient::catalogPublicKey());

    MainComponent component;
    component.setSize (760, 560);

    while (MainComponentProbe::catalogLoading (component))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    MainComponentProbe::deliverCatalog (component, "public", makeCatalog (sandbox));

    std::vector<double> milliseconds;

    for (int i = 0; i < rebuilds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        component.refresh();
        milliseconds.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (milliseconds.begin(), milliseconds.end());
    const auto median = milliseconds[milliseconds.size() / 2];
    std::cout << "list rebuild, " << productCount << " products (half installed): median "
              << median << " ms over " << rebuilds << " rebuilds; target 16 ms (one frame): "
              << (median <= 16.0 ? "met" : "missed") << ", ratio " << median / 16.0 << "\n";
    return 0;
}
