/*
 * Builds the text a release signs and checks Ed25519 signatures over it through OpenSSL. Every
 * path that needs the library asks LibCrypto::get() first and answers with a failure value when it
 * gives null. The self-test in unavailable() runs the same verify() that updates go through, so it
 * proves the real path.
 */
#include "platform/update/UpdateSignature.h"
#include "platform/LibCrypto.h"
#include <memory>

namespace {
// RFC 8032, 7.1, test 1: the signature of the empty message.
constexpr char rfc8032Key[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr char rfc8032Signature[] =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";
}  // namespace

namespace UpdateSignature {
QString unavailable() {
    // A static local is initialised once, even with several threads, so the outcome holds for the
    // life of the process.
    static const QString reason = [] {
        // Asked before the self-test because verify() also answers false without the library,
        // which would give the wrong sentence.
        if (!LibCrypto::get())
            return QStringLiteral("OpenSSL’s libcrypto couldn’t be loaded, so updates can’t be checked.");
        if (!verify(QByteArray::fromHex(rfc8032Key), {}, QByteArray::fromHex(rfc8032Signature)))
            return QStringLiteral("OpenSSL’s libcrypto here can’t check Ed25519 signatures, so updates can’t be "
                                  "checked.");
        return QString();
    }();
    return reason;
}

QByteArray statement(const QString& displayVersion, const QString& buildVersion, qint64 length,
                     const QByteArray& sha256) {
    // The signer must produce these exact bytes, final newline included. A 1000-byte build gives
    // "length 1000", and the hash becomes 64 lowercase hex digits.
    return "quillmoor-update-v1\nversion " + displayVersion.toUtf8() + "\nbuild " +
           buildVersion.toUtf8() + "\nlength " + QByteArray::number(length) + "\nsha256 " +
           sha256.toHex() + "\n";
}

QByteArray publicKeyFromText(const QString& base64) {
    // Decoding stops at the first foreign character, so a newline pasted after the key has to be
    // trimmed first.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32) return {};
    // OpenSSL must also take the bytes as an Ed25519 key.
    const LibCrypto* const crypto = LibCrypto::get();
    if (!crypto) return {};
    EVP_PKEY* key = crypto->EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), 32);
    if (!key) return {};
    // The key object was just a trial; callers keep the raw bytes and verify() makes its own.
    crypto->EVP_PKEY_free(key);
    return decoded.decoded;
}

bool verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    // Without OpenSSL nothing is verified, so no update is installed.
    const LibCrypto* const crypto = LibCrypto::get();
    if (!crypto) return false;
    std::unique_ptr<EVP_PKEY, decltype(crypto->EVP_PKEY_free)> key(
        crypto->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        crypto->EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(crypto->EVP_MD_CTX_free)> context(crypto->EVP_MD_CTX_new(),
                                                                           crypto->EVP_MD_CTX_free);
    if (!key || !context) return false;
    // Ed25519 hashes internally: no digest is named, and the message is verified in one call.
    if (crypto->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // OpenSSL can answer with a negative number on an error, which would count as true in a plain
    // test, so the result is compared with 1.
    return crypto->EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                    static_cast<size_t>(signature.size()),
                                    reinterpret_cast<const unsigned char*>(message.constData()),
                                    static_cast<size_t>(message.size())) == 1;
}
}  // namespace UpdateSignature
