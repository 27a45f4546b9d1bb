/*
 * Builds signed update feeds for tests from an Ed25519 key pair generated in memory. The
 * constructor fills the key that publicKeyText() and sign() later read. entry() hashes a program,
 * signs the statement made from its details and returns both as JSON, and feedOf() wraps such
 * objects, in the order given, into the feed text.
 */
#include "UpdateSigning.h"
#include "platform/Sha256.h"
#include "platform/update/UpdateSignature.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <openssl/evp.h>

struct UpdateSigningKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

UpdateSigningKey::UpdateSigningKey() : key_(std::make_unique<Key>()) {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &key_->pkey);
    EVP_PKEY_CTX_free(context);
}

// Defined here, where Key is complete, because unique_ptr needs the whole type to delete it.
UpdateSigningKey::~UpdateSigningKey() = default;

QString UpdateSigningKey::publicKeyText() const {
    QByteArray raw(32, 0);
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(key_->pkey, reinterpret_cast<unsigned char*>(raw.data()), &size);
    return QString::fromLatin1(raw.toBase64());
}

QByteArray UpdateSigningKey::sign(const QByteArray& message) const {
    QByteArray signature(64, 0);
    size_t size = 64;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest stays null and the whole message is signed in
    // one call.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    EVP_MD_CTX_free(context);
    return signature;
}

QJsonObject UpdateSigningKey::entry(const QString& version, const QString& build, const QString& url,
                                    const QByteArray& program) const {
    const Sha256::Digest digest = Sha256::of(program.constData(), size_t(program.size()));
    const QByteArray sha(reinterpret_cast<const char*>(digest.data()), 32);
    // The statement takes the version, build, length and raw 32-byte hash but not the url, so a
    // changed url leaves the signature matching.
    const QByteArray statement = UpdateSignature::statement(version, build, program.size(), sha);
    return QJsonObject{{"version", version},
                       {"build", build},
                       {"url", url},
                       {"length", double(program.size())},
                       {"sha256", QString::fromLatin1(sha.toHex())},
                       {"signature", QString::fromLatin1(sign(statement).toBase64())}};
}

QByteArray feedOf(std::initializer_list<QJsonObject> entries) {
    QJsonArray items;
    for (const QJsonObject& e : entries) items.append(e);
    return QJsonDocument(QJsonObject{{"items", items}}).toJson();
}
