include(GoogleTest)

# One test executable per subsystem, each with the shared main that keeps the
# framework initialised for the whole run.
add_library(quenlor_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(quenlor_test_main PUBLIC quenlor_test_support GTest::gtest)

function(quenlor_add_test_suite name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE quenlor_test_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
