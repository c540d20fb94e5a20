# Settings of the macOS build, read before the project is declared, as CMake
# asks. Elsewhere they are ignored.
#
# macOS 12 is the oldest system whose own libcurl (7.79.1) has every call the
# download makes; older ones would end the first download with a missing
# symbol.
set(CMAKE_OSX_DEPLOYMENT_TARGET "12.0" CACHE STRING "The oldest macOS version the application runs on")
set(CMAKE_OSX_ARCHITECTURES "arm64;x86_64" CACHE STRING "The architectures of the application: a universal binary")
