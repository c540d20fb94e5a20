# What the tests and the benchmarks share: the sandbox home folder, the
# reference server run as a child process, the trap for requests beyond
# loopback, kept snapshots and the reference pictures. Compiled once and
# linked by both.
add_library(quenlor_test_support STATIC
    ${CMAKE_SOURCE_DIR}/tests/support/OutsideRequestTrap.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/RandomBytes.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/Sandbox.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ReferenceServer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/Snapshot.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TemporaryFolder.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ReferencePicture.cpp)
target_link_libraries(quenlor_test_support PUBLIC quenlor_gui)

if(APPLE)
    target_sources(quenlor_test_support PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ThreadNamesMac.cpp)
else()
    target_sources(quenlor_test_support PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ThreadNamesLinux.cpp)

    # Compiled here as the platform layer's macOS branch is, and never linked.
    add_library(quenlor_test_support_macos OBJECT ${CMAKE_SOURCE_DIR}/tests/support/ThreadNamesMac.cpp)
    target_include_directories(quenlor_test_support_macos PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_include_directories(quenlor_test_support_macos SYSTEM BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/macos-declarations)
    target_link_libraries(quenlor_test_support_macos PRIVATE quenlor_juce_core)
endif()
target_include_directories(quenlor_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(quenlor_test_support PRIVATE
    QUENLOR_REFSERVER_PATH="$<TARGET_FILE:quenlor-refserver>"
    QUENLOR_SNAPSHOT_DIR="${CMAKE_BINARY_DIR}/snapshots"
    QUENLOR_PICTURES_DIR="${CMAKE_SOURCE_DIR}/tests/ui/pictures")
add_dependencies(quenlor_test_support quenlor-refserver)
