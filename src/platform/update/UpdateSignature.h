#pragma once
#include <QByteArray>
#include <QString>

// Ed25519 signatures of updates, checked with OpenSSL. Pure functions, any thread.
//
// A release signs a short statement rather than the program itself: it names the versions
// the download is offered as, its length and its SHA-256. So the signature covers every
// byte of the download (through its hash), and a signed older program cannot be offered
// again under a newer version.
namespace UpdateSignature {
// "quillmoor-update-v1\nversion <display>\nbuild <build>\nlength <n>\nsha256 <hex>\n"
QByteArray statement(const QString& displayVersion, const QString& buildVersion, qint64 length,
                     const QByteArray& sha256);

// Why signatures can't be checked here, as a sentence: libcrypto is missing, or can't check
// Ed25519 (its configuration asks for a provider that isn't installed); empty when it can.
// Proven once, with the first example of RFC 8032.
QString unavailable();

// The raw 32-byte public key held, in base64, by the setting "updatePublicKey"; empty when
// the text is not one.
QByteArray publicKeyFromText(const QString& base64);

// True only when `signature` is a valid Ed25519 signature of `message` by `publicKey`.
bool verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);
}  // namespace UpdateSignature
