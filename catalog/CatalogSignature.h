#pragma once

#include <cstddef>

/** Checks a pure Ed25519 signature (64 bytes) over exactly size bytes of
    message against a 32-byte public key. */
bool verifyCatalogSignature (const unsigned char* signature, const unsigned char* publicKey,
                             const void* message, std::size_t size);
