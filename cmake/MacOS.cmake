# Settings of the macOS build, read before the project is declared, as CMake
# asks. Elsewhere they are ignored.
set(CMAKE_OSX_DEPLOYMENT_TARGET "10.15" CACHE STRING "The oldest macOS version the application runs on")
set(CMAKE_OSX_ARCHITECTURES "arm64;x86_64" CACHE STRING "The architectures of the application: a universal binary")
