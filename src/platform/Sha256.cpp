#include "platform/Sha256.h"
#include <openssl/evp.h>

struct Sha256::Ctx {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Ctx() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : ctx_(std::make_unique<Ctx>()) { EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr); }
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    if (size) EVP_DigestUpdate(ctx_->md, data, size);
}

Sha256::Digest Sha256::finish() {
    Digest d{};
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx_->md, d.data(), &len);
    EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr);
    return d;
}

Sha256::Digest Sha256::of(const void* data, std::size_t size) {
    Sha256 h;
    h.update(data, size);
    return h.finish();
}
