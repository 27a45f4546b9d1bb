#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <memory>

// A fresh Ed25519 key pair for one test, and the feed entries it signs the way a release is
// signed. The private key lives in memory only.
class UpdateSigningKey {
public:
    UpdateSigningKey();
    ~UpdateSigningKey();
    // Base64 of the raw public key, as the setting "updatePublicKey" holds it.
    QString publicKeyText() const;
    QByteArray sign(const QByteArray& message) const;
    // A feed entry offering `program` as the given versions from `url` (relative or absolute).
    QJsonObject entry(const QString& version, const QString& build, const QString& url,
                      const QByteArray& program) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

// The feed text listing the entries.
QByteArray feedOf(std::initializer_list<QJsonObject> entries);
