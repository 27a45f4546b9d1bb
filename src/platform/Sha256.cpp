#include "platform/Sha256.h"
#include "platform/LibCrypto.h"
#include <QByteArrayView>
#include <QCryptographicHash>
#include <algorithm>
#include <optional>

struct Sha256::Ctx {
    const LibCrypto* crypto = nullptr;
    EVP_MD_CTX* md = nullptr;
    std::optional<QCryptographicHash> portable;

    explicit Ctx(Engine engine) {
        if (engine == Engine::fastest) crypto = LibCrypto::get();
        if (crypto) md = crypto->EVP_MD_CTX_new();
        if (md) {
            crypto->EVP_DigestInit_ex(md, crypto->EVP_sha256(), nullptr);
        } else {
            portable.emplace(QCryptographicHash::Sha256);
        }
    }
    ~Ctx() {
        if (md) crypto->EVP_MD_CTX_free(md);
    }
};

Sha256::Sha256(Engine engine) : ctx_(std::make_unique<Ctx>(engine)) {}
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    if (!size) return;
    if (ctx_->md) {
        ctx_->crypto->EVP_DigestUpdate(ctx_->md, data, size);
        return;
    }
    ctx_->portable->addData(QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
}

Sha256::Digest Sha256::finish() {
    Digest d{};
    if (ctx_->md) {
        unsigned int len = 0;
        ctx_->crypto->EVP_DigestFinal_ex(ctx_->md, d.data(), &len);
        ctx_->crypto->EVP_DigestInit_ex(ctx_->md, ctx_->crypto->EVP_sha256(), nullptr);
    } else {
        const QByteArray result = ctx_->portable->result();
        std::copy_n(reinterpret_cast<const std::uint8_t*>(result.constData()), d.size(), d.begin());
        ctx_->portable->reset();
    }
    return d;
}

Sha256::Digest Sha256::of(const void* data, std::size_t size) {
    Sha256 h;
    h.update(data, size);
    return h.finish();
}
