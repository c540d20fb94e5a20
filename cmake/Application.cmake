juce_add_gui_app(QuenlorPluginsApp
    PRODUCT_NAME "Quenlor Plugins"
    VERSION 0.4.2
    COMPANY_NAME "Quenlor"
    BUNDLE_ID "com.quenlor.plugins")

target_sources(QuenlorPluginsApp PRIVATE app/Main.cpp)
target_link_libraries(QuenlorPluginsApp PRIVATE quenlor_gui)
