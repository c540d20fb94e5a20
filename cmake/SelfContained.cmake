# On a Mac, the application and its helper must start on every customer's
# machine: they may link only what every Mac has (/usr/lib and
# /System/Library). A crypto library from the build machine (Homebrew's, say)
# would be missing on the customer's Mac, have one architecture only, and be
# refused by the hardened runtime for being signed by another team. So the
# crypto library is linked in whole: a static archive with both
# architectures, which scripts/build-openssl-mac.sh makes.
function(quenlor_require_static_universal_crypto)
    set(library "${OPENSSL_CRYPTO_LIBRARY}")
    set(how_to_fix
        "Build it once with scripts/build-openssl-mac.sh and configure with "
        "-DOPENSSL_ROOT_DIR=<the folder it prints> (see the README's release section).")

    if(NOT library MATCHES "\\.a$")
        message(FATAL_ERROR
            "The crypto library found is not a static archive: ${library}. "
            "A dynamic one would be missing on customers' Macs. " ${how_to_fix})
    endif()

    execute_process(COMMAND lipo -archs "${library}"
        OUTPUT_VARIABLE archs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE lipo_result)
    string(REPLACE " " ";" archs "${archs}")

    foreach(arch IN LISTS CMAKE_OSX_ARCHITECTURES)
        if(NOT lipo_result EQUAL 0 OR NOT arch IN_LIST archs)
            message(FATAL_ERROR
                "The crypto library ${library} lacks the ${arch} architecture (it has: ${archs}); "
                "the application is built for ${CMAKE_OSX_ARCHITECTURES}. " ${how_to_fix})
        endif()
    endforeach()
endfunction()

# libcurl and zlib are the system's own, from the SDK; one found elsewhere
# (a package manager's) would not be on customers' Macs.
function(quenlor_require_system_library name library)
    if(NOT library MATCHES "(\\.sdk/|^/usr/lib/|^/System/Library/)")
        message(FATAL_ERROR
            "${name} must be the system's own (from the macOS SDK), so that the application runs on every Mac; "
            "found ${library}. Remove the package manager's folder from CMAKE_PREFIX_PATH.")
    endif()
endfunction()
