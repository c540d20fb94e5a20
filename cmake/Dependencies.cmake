# JUCE comes from an installed CMake package (Debian's juce-modules-source,
# or on a Mac a JUCE checkout installed with cmake --install), or straight
# from a JUCE source folder.
set(QUENLOR_JUCE_SOURCE_DIR "" CACHE PATH "A JUCE 7 source folder to build with, instead of an installed JUCE package")

if(QUENLOR_JUCE_SOURCE_DIR)
    add_subdirectory("${QUENLOR_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE 7.0.5 CONFIG REQUIRED)
endif()

if(APPLE)
    set(OPENSSL_USE_STATIC_LIBS TRUE)
endif()
find_package(OpenSSL REQUIRED)
# The install job downloads with libcurl itself, on macOS as well.
find_package(CURL REQUIRED)
# The install job inflates packages with zlib itself.
find_package(ZLIB REQUIRED)

if(APPLE)
    include(cmake/SelfContained.cmake)
    quenlor_require_static_universal_crypto()
    quenlor_require_system_library(libcurl "${CURL_LIBRARIES}")
    quenlor_require_system_library(zlib "${ZLIB_LIBRARIES}")
endif()

# File names are compared as the Mac's file systems compare them, which takes
# Unicode's case folding and decomposition tables: on a Mac the system's own
# (CoreFoundation), elsewhere ICU's common library, which carries both.
if(NOT APPLE)
    find_package(ICU REQUIRED COMPONENTS uc)
endif()
find_package(Threads REQUIRED)

# Only the tests need GoogleTest; the tools find their own libraries.
if(QUENLOR_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()

# JUCE's modules are compiled once, into two libraries that every target of
# the project shares: the modules that run without a window, and the GUI
# modules above them. The command-line program links only the first.
add_library(quenlor_juce_core STATIC)
target_link_libraries(quenlor_juce_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_compile_definitions(quenlor_juce_core PUBLIC
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Users of the library see the modules' headers and settings, but do not
# compile the modules again.
target_include_directories(quenlor_juce_core INTERFACE
    $<TARGET_PROPERTY:quenlor_juce_core,INCLUDE_DIRECTORIES>)
target_compile_definitions(quenlor_juce_core INTERFACE
    $<TARGET_PROPERTY:quenlor_juce_core,COMPILE_DEFINITIONS>)
target_link_libraries(quenlor_juce_core PUBLIC Threads::Threads)

# The GUI modules take only their own sources: linking their JUCE targets
# would compile the modules below them a second time. The sources are read
# with get_target_property, which gives a module's own; the generator
# expression $<TARGET_PROPERTY:...,INTERFACE_SOURCES> would follow the
# module's links and bring in the core modules' sources too.
add_library(quenlor_juce STATIC)
foreach(module juce_graphics juce_gui_basics)
    get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
    target_sources(quenlor_juce PRIVATE ${module_sources})
    target_compile_definitions(quenlor_juce PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
    get_target_property(module_libraries juce::${module} INTERFACE_LINK_LIBRARIES)
    list(FILTER module_libraries EXCLUDE REGEX "^(juce::)?juce_[a-z_]+$")
    target_link_libraries(quenlor_juce PUBLIC ${module_libraries})
endforeach()
target_link_libraries(quenlor_juce PUBLIC quenlor_juce_core)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QUENLOR_LINUX_CORE_DEPS REQUIRED IMPORTED_TARGET libcurl)
    pkg_check_modules(QUENLOR_LINUX_GUI_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg zlib)
    target_link_libraries(quenlor_juce_core PUBLIC PkgConfig::QUENLOR_LINUX_CORE_DEPS ${CMAKE_DL_LIBS})
    target_link_libraries(quenlor_juce PUBLIC PkgConfig::QUENLOR_LINUX_GUI_DEPS)
endif()
