#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

// One update that the feed offers: what the user is shown, what is compared with the
// running program, and what the download must match before it is installed.
struct UpdateItem {
    QString displayVersion;  // "1.2", shown to the user
    QString buildVersion;    // "1.2.0", compared with the running program's build
    QUrl url;                // where the new program is downloaded from (absolute)
    qint64 length = 0;       // its size in bytes
    QByteArray sha256;       // its SHA-256, 32 bytes
    QByteArray signature;    // Ed25519 signature of UpdateSignature::statement, 64 bytes
};
