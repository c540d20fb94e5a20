# QUENLOR_BUILD_FUZZERS builds the libFuzzer targets of tests/fuzz. All code,
# JUCE included, is built with coverage feedback for the fuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer; libFuzzer's own main is
# linked into the fuzz targets only.
option(QUENLOR_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)

if(QUENLOR_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QUENLOR_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++.")
    endif()

    if(QUENLOR_SANITIZE)
        message(FATAL_ERROR "QUENLOR_BUILD_FUZZERS brings its own sanitizers: leave QUENLOR_SANITIZE empty.")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
