#pragma once
#include <QString>
#include <openssl/err.h>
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
    decltype(&::ERR_peek_last_error) ERR_peek_last_error;
    decltype(&::ERR_error_string_n) ERR_error_string_n;
    decltype(&::ERR_clear_error) ERR_clear_error;

    // Every function, or null where the library or one of them cannot be found (reported
    // once on standard error). Loaded once and never unloaded; safe on any thread. That the
    // functions exist says nothing of what they can do: a configuration that asks for a
    // provider that isn't there leaves every algorithm failing. Callers check each result.
    static const LibCrypto* get();

    // OpenSSL's text for the last error on this thread ("error:03000086:digital envelope
    // routines::initialization error"), or "no reason given"; clears the thread's errors.
    QString lastError() const;
};
