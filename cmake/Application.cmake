# On macOS this is the application bundle. Its Info.plist takes the name,
# the version (the project's, declared once at the top) and the identifier
# from below; the keys merged here come first, so they are what the bundle
# says. The hardened runtime is applied where the bundle is signed
# (scripts/release-mac.sh), since a Ninja build does not sign.
set(quenlor_copyright "Copyright © 2026 Quenlor. All rights reserved.")

juce_add_gui_app(QuenlorPluginsApp
    PRODUCT_NAME "Quenlor Plugins"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Quenlor"
    COMPANY_COPYRIGHT "${quenlor_copyright}"
    BUNDLE_ID "com.quenlor.plugins"
    HARDENED_RUNTIME_ENABLED TRUE
    PLIST_TO_MERGE "<plist><dict>
        <key>CFBundleShortVersionString</key><string>${PROJECT_VERSION}</string>
        <key>CFBundleVersion</key><string>${PROJECT_VERSION}</string>
        <key>LSMinimumSystemVersion</key><string>${CMAKE_OSX_DEPLOYMENT_TARGET}</string>
        <key>LSApplicationCategoryType</key><string>public.app-category.music</string>
        <key>NSHumanReadableCopyright</key><string>${quenlor_copyright}</string>
        <key>NSHighResolutionCapable</key><true/>
        <key>CFBundleIconFile</key><string>AppIcon</string>
        <key>NSLocalNetworkUsageDescription</key><string>Quenlor Plugins reaches its servers through the proxy server on your local network when your Mac is set to use one.</string>
    </dict></plist>")

target_sources(QuenlorPluginsApp PRIVATE app/Main.cpp)
target_link_libraries(QuenlorPluginsApp PRIVATE quenlor_gui)

if(APPLE)
    # The application icon, rendered from the brand's drawing at every size
    # macOS asks for.
    set(quenlor_app_icon "${CMAKE_BINARY_DIR}/app-icon/AppIcon.icns")
    add_custom_command(OUTPUT "${quenlor_app_icon}"
        COMMAND quenlor-app-icon "${CMAKE_SOURCE_DIR}/look/assets/quenlor-app-icon.svg" "${quenlor_app_icon}"
        DEPENDS quenlor-app-icon "${CMAKE_SOURCE_DIR}/look/assets/quenlor-app-icon.svg"
        COMMENT "Rendering the application icon")
    target_sources(QuenlorPluginsApp PRIVATE "${quenlor_app_icon}")
    set_source_files_properties("${quenlor_app_icon}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources GENERATED TRUE)

    # The command-line program travels inside the bundle, where the README
    # tells users to link it from, and its manual page with it, in the
    # Resources that the signature seals (data never goes beside code in
    # Helpers). They are copied in once both are built, on every build, so
    # that a change to the program alone reaches the bundle too.
    set(quenlor_bundle_manual "$<TARGET_BUNDLE_CONTENT_DIR:QuenlorPluginsApp>/Resources/man/man1")
    add_custom_target(QuenlorHelperInBundle ALL
        COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_BUNDLE_CONTENT_DIR:QuenlorPluginsApp>/Helpers"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:quenlor-plugins>" "$<TARGET_BUNDLE_CONTENT_DIR:QuenlorPluginsApp>/Helpers/"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${quenlor_bundle_manual}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_BINARY_DIR}/cli/quenlor-plugins.1" "${quenlor_bundle_manual}/"
        COMMENT "Copying quenlor-plugins into the bundle's Contents/Helpers, its manual page into Contents/Resources/man")
    add_dependencies(QuenlorHelperInBundle QuenlorPluginsApp quenlor-plugins)
endif()
