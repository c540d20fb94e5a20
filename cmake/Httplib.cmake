# cpp-httplib, for the reference server and the tests' own package server,
# as the one target quenlor_httplib. Homebrew installs only its CMake
# package, Debian only its pkg-config file: the package first, then
# pkg-config.
include_guard(GLOBAL)

add_library(quenlor_httplib INTERFACE)
find_package(httplib CONFIG QUIET)
if(TARGET httplib::httplib)
    target_link_libraries(quenlor_httplib INTERFACE httplib::httplib)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QUENLOR_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    target_link_libraries(quenlor_httplib INTERFACE PkgConfig::QUENLOR_HTTPLIB)
endif()
