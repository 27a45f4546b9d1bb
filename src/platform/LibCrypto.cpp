/*
 * Loads the libcrypto functions into one table on first use and turns the library's error queue
 * into text.
 */
#include "platform/LibCrypto.h"
#include "platform/SystemLibrary.h"
#include <openssl/opensslv.h>

namespace {

// Two steps are needed: QUILLMOOR_TEXT alone would quote the words OPENSSL_VERSION_MAJOR, while
// passing them through QUILLMOOR_SONAME expands them first, so a major version of 3 gives
// "libcrypto.so.3".
#define QUILLMOOR_TEXT(x) #x
#define QUILLMOOR_SONAME(major) "libcrypto.so." QUILLMOOR_TEXT(major)
// The library of the major version the program was built against: its functions keep
// their signatures within a major version.
constexpr const char* soname = QUILLMOOR_SONAME(OPENSSL_VERSION_MAJOR);

}  // namespace

const LibCrypto* LibCrypto::get() {
    static const LibCrypto* const functions = SystemLibrary::load<LibCrypto>(soname, [](void* handle, LibCrypto& f) {
#define RESOLVE(name) QUILLMOOR_RESOLVE(f, handle, soname, name)
        return RESOLVE(EVP_MD_CTX_new) && RESOLVE(EVP_MD_CTX_free) && RESOLVE(EVP_sha256) &&
               RESOLVE(EVP_DigestInit_ex) && RESOLVE(EVP_DigestUpdate) && RESOLVE(EVP_DigestFinal_ex) &&
               RESOLVE(EVP_PKEY_new_raw_public_key) && RESOLVE(EVP_PKEY_free) &&
               RESOLVE(EVP_DigestVerifyInit) && RESOLVE(EVP_DigestVerify) && RESOLVE(ERR_peek_last_error) &&
               RESOLVE(ERR_error_string_n) && RESOLVE(ERR_clear_error);
#undef RESOLVE
    });
    return functions;
}

QString LibCrypto::lastError() const {
    // Peeking reads the newest error and a code of 0 means the queue is empty. Clearing below
    // drops older entries too, so a second call in a row gives "no reason given".
    const unsigned long code = ERR_peek_last_error();
    char text[256] = {};
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return code != 0 ? QString::fromLatin1(text) : QStringLiteral("no reason given");
}
