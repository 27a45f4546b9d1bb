#include "platform/LibCrypto.h"
#include <openssl/opensslv.h>
#include <cstdio>
#include <dlfcn.h>

namespace {

#define QUILLMOOR_TEXT(x) #x
#define QUILLMOOR_SONAME(major) "libcrypto.so." QUILLMOOR_TEXT(major)
// The library of the major version the program was built against: its functions keep
// their signatures within a major version.
constexpr const char* soname = QUILLMOOR_SONAME(OPENSSL_VERSION_MAJOR);

template <typename Function>
bool resolve(void* handle, Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) std::fprintf(stderr, "quillmoor: %s has no %s\n", soname, name);
    return function != nullptr;
}

const LibCrypto* load() {
    // Kept for the life of the process.
    void* const handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        std::fprintf(stderr, "quillmoor: OpenSSL could not be loaded (%s)\n", dlerror());
        return nullptr;
    }
    static LibCrypto functions;
    LibCrypto& f = functions;
    const bool all =
        resolve(handle, f.EVP_MD_CTX_new, "EVP_MD_CTX_new") && resolve(handle, f.EVP_MD_CTX_free, "EVP_MD_CTX_free") &&
        resolve(handle, f.EVP_sha256, "EVP_sha256") && resolve(handle, f.EVP_DigestInit_ex, "EVP_DigestInit_ex") &&
        resolve(handle, f.EVP_DigestUpdate, "EVP_DigestUpdate") &&
        resolve(handle, f.EVP_DigestFinal_ex, "EVP_DigestFinal_ex") &&
        resolve(handle, f.EVP_PKEY_new_raw_public_key, "EVP_PKEY_new_raw_public_key") &&
        resolve(handle, f.EVP_PKEY_free, "EVP_PKEY_free") &&
        resolve(handle, f.EVP_DigestVerifyInit, "EVP_DigestVerifyInit") &&
        resolve(handle, f.EVP_DigestVerify, "EVP_DigestVerify");
    return all ? &functions : nullptr;
}

}  // namespace

const LibCrypto* LibCrypto::get() {
    static const LibCrypto* const functions = load();
    return functions;
}
