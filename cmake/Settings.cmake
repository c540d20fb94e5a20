# The three settings compiled into the application. There is no configuration
# file and no runtime override: a release for another server is another build.
set(QUENLOR_SERVER_URL "https://account.quenlor.com" CACHE STRING "Account server base URL")
set(QUENLOR_LOGIN_PREFIX "https://store.quenlor.com/login/" CACHE STRING "Store login-page prefix")
set(QUENLOR_CATALOG_PUBLIC_KEY "9b1f3c2a6e0d4f8b7a5c3e1d9f2b4a6c8e0d2f4b6a8c0e2d4f6b8a0c2e4d6f80"
    CACHE STRING "Ed25519 public key of the catalog, 64 lowercase hexadecimal characters")

function(quenlor_check_origin name value)
    if(NOT value MATCHES "^https://[^ ]+$"
       AND NOT value MATCHES "^http://(127\\.0\\.0\\.1|localhost):[0-9]+(/[^ ]*)?$")
        message(FATAL_ERROR
            "${name} must be an https address, or http://127.0.0.1:PORT or http://localhost:PORT "
            "for development with the reference server; got '${value}'.")
    endif()
endfunction()

quenlor_check_origin(QUENLOR_SERVER_URL "${QUENLOR_SERVER_URL}")
quenlor_check_origin(QUENLOR_LOGIN_PREFIX "${QUENLOR_LOGIN_PREFIX}")

if(QUENLOR_SERVER_URL MATCHES "/$")
    message(FATAL_ERROR "QUENLOR_SERVER_URL must not end with a slash; got '${QUENLOR_SERVER_URL}'.")
endif()

if(NOT QUENLOR_CATALOG_PUBLIC_KEY MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "QUENLOR_CATALOG_PUBLIC_KEY must be lowercase hexadecimal; got '${QUENLOR_CATALOG_PUBLIC_KEY}'.")
endif()
string(LENGTH "${QUENLOR_CATALOG_PUBLIC_KEY}" quenlor_key_length)
if(NOT quenlor_key_length EQUAL 64)
    message(FATAL_ERROR "QUENLOR_CATALOG_PUBLIC_KEY must be 64 characters long; got ${quenlor_key_length}.")
endif()
