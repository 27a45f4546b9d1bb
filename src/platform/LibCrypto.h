#pragma once
#include <openssl/evp.h>

// The functions of OpenSSL's libcrypto that the program calls, loaded the first time one is
// needed (a hash for a copy or an import, an update's signature), as Qt loads OpenSSL for
// its TLS. A start-up never maps libcrypto: it is large, binds all its symbols when loaded and
// is needed by no window until a file is copied.
//
// Each member has the type of the function it stands for, so a call is checked against
// OpenSSL's own header.
struct LibCrypto {
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
    decltype(&::EVP_PKEY_new_raw_public_key) EVP_PKEY_new_raw_public_key;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free;
    decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit;
    decltype(&::EVP_DigestVerify) EVP_DigestVerify;

    // Every function, or null where the library or one of them cannot be found (reported
    // once on standard error). Loaded once and never unloaded; safe on any thread.
    static const LibCrypto* get();
};
