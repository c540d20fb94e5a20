# On macOS this is the application bundle; its Info.plist takes the name,
# version and identifier below, the minimum system version from
# CMAKE_OSX_DEPLOYMENT_TARGET (cmake/MacOS.cmake), and the keys merged here.
# The hardened runtime is what notarization requires.
juce_add_gui_app(QuenlorPluginsApp
    PRODUCT_NAME "Quenlor Plugins"
    VERSION 0.4.2
    COMPANY_NAME "Quenlor"
    BUNDLE_ID "com.quenlor.plugins"
    HARDENED_RUNTIME_ENABLED TRUE
    PLIST_TO_MERGE "<plist><dict>
        <key>NSHighResolutionCapable</key><true/>
        <key>LSMinimumSystemVersion</key><string>${CMAKE_OSX_DEPLOYMENT_TARGET}</string>
    </dict></plist>")

target_sources(QuenlorPluginsApp PRIVATE app/Main.cpp)
target_link_libraries(QuenlorPluginsApp PRIVATE quenlor_gui)
