#include "platform/Sha256.h"
#include "platform/LibCrypto.h"
#include <QByteArrayView>
#include <QCryptographicHash>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
// SHA-256 of "abc", the first example of FIPS 180-2.
constexpr Sha256::Digest abcDigest{0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                   0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                   0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};

std::atomic<bool> openSslGivenUp{false};

// From now on the process hashes with Qt's code; the first reason is said, once.
void giveUpOpenSsl(const QString& why) {
    if (!openSslGivenUp.exchange(true))
        std::fprintf(stderr, "quillmoor: OpenSSL can't compute SHA-256 here (%s); Qt's own, slower code computes "
                             "every digest instead\n", qPrintable(why));
}

QString failed(const LibCrypto& crypto, const char* call) {
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(call), crypto.lastError());
}

// An OpenSSL digest context, every call checked; a failure gives OpenSSL up for the process.
struct OpenSslHash {
    const LibCrypto& crypto;
    EVP_MD_CTX* md;

    bool begin() { return check(crypto.EVP_DigestInit_ex(md, crypto.EVP_sha256(), nullptr), "EVP_DigestInit_ex"); }
    bool update(const void* data, std::size_t size) {
        return check(crypto.EVP_DigestUpdate(md, data, size), "EVP_DigestUpdate");
    }
    bool finish(Sha256::Digest& digest) {
        unsigned int length = 0;
        return check(crypto.EVP_DigestFinal_ex(md, digest.data(), &length), "EVP_DigestFinal_ex") &&
               (length == digest.size() || check(0, "EVP_DigestFinal_ex (a digest of the wrong length)"));
    }
    bool check(int result, const char* call) {
        if (result != 1) giveUpOpenSsl(failed(crypto, call));
        return result == 1;
    }
};

// libcrypto once it has given the standard digest of "abc"; null where it is missing or
// can't, and from the moment any of its calls fails.
const LibCrypto* provenCrypto() {
    static const LibCrypto* const proven = []() -> const LibCrypto* {
        const LibCrypto* const crypto = LibCrypto::get();
        if (!crypto) return nullptr;  // the loader has said why
        EVP_MD_CTX* const md = crypto->EVP_MD_CTX_new();
        if (!md) {
            giveUpOpenSsl(failed(*crypto, "EVP_MD_CTX_new"));
            return nullptr;
        }
        OpenSslHash hash{*crypto, md};
        Sha256::Digest digest{};
        const bool computed = hash.begin() && hash.update("abc", 3) && hash.finish(digest);
        crypto->EVP_MD_CTX_free(md);
        if (computed && digest != abcDigest) giveUpOpenSsl(QStringLiteral("its digest of “abc” is wrong"));
        return computed && digest == abcDigest ? crypto : nullptr;
    }();
    return openSslGivenUp ? nullptr : proven;
}
}  // namespace

struct Sha256::Ctx {
    EVP_MD_CTX* md = nullptr;
    std::optional<OpenSslHash> openSsl;
    std::optional<QCryptographicHash> portable;
    bool broken = false;  // an OpenSSL call failed since the digest began

    explicit Ctx(Engine engine) {
        if (engine == Engine::fastest) startOpenSsl();
        if (!openSsl) portable.emplace(QCryptographicHash::Sha256);
    }
    ~Ctx() { release(); }

    void startOpenSsl() {
        const LibCrypto* const crypto = provenCrypto();
        if (!crypto) return;
        md = crypto->EVP_MD_CTX_new();
        if (!md) return giveUpOpenSsl(failed(*crypto, "EVP_MD_CTX_new"));
        openSsl.emplace(OpenSslHash{*crypto, md});
        if (!openSsl->begin()) release();
    }
    // Ready for the next digest: through OpenSSL while it works, else through Qt for good.
    void restart() {
        broken = false;
        if (portable) return portable->reset();
        if (provenCrypto() && openSsl->begin()) return;
        release();
        portable.emplace(QCryptographicHash::Sha256);
    }
    void release() {
        if (md) openSsl->crypto.EVP_MD_CTX_free(md);
        md = nullptr;
        openSsl.reset();
    }
};

Sha256::Sha256(Engine engine) : ctx_(std::make_unique<Ctx>(engine)) {}
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    if (!size || ctx_->broken) return;
    if (ctx_->openSsl) {
        ctx_->broken = !ctx_->openSsl->update(data, size);
        return;
    }
    ctx_->portable->addData(QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
}

std::optional<Sha256::Digest> Sha256::finish() {
    Digest d{};
    bool computed = !ctx_->broken;
    if (computed && ctx_->openSsl) {
        computed = ctx_->openSsl->finish(d);
    } else if (computed) {
        const QByteArray result = ctx_->portable->result();
        std::copy_n(reinterpret_cast<const std::uint8_t*>(result.constData()), d.size(), d.begin());
    }
    ctx_->restart();
    return computed ? std::optional<Digest>(d) : std::nullopt;
}

Sha256::Digest Sha256::of(const void* data, std::size_t size) {
    for (const Engine engine : {Engine::fastest, Engine::portable}) {
        Sha256 h(engine);
        h.update(data, size);
        if (const std::optional<Digest> d = h.finish()) return *d;
    }
    return {};  // unreachable: Qt's code always gives a digest
}
