#pragma once
#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <optional>

// The character encoding of a sidecar, found as an XML reader finds it: a byte-order mark,
// the pattern of the first bytes, then the encoding its XML declaration names. An edited
// sidecar is written back in the encoding it came in, so that none of the other bytes
// change. Pure functions; safe on any thread.
struct SidecarEncoding {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool asciiOnly = false;  // declared US-ASCII: Latin 1 limited to its first 128 characters
    QString name;            // for messages: as the file names it, else as found ("UTF-8")

    struct Decoded;

    // The text for an edit, or none with a reason in `why` ("it is written in
    // windows-1252, which ...") when its bytes cannot be read and written back exactly:
    // an encoding Qt cannot convert, a declaration that contradicts the bytes, bytes
    // invalid in their encoding (without a declaration that is UTF-8: such a file is read
    // as Latin 1, but no XML reader takes it, so it is not edited).
    static std::optional<Decoded> forEditing(const QByteArray& bytes, QString* why);
    // The text for reading a tag: never fails; what cannot be read as above is read as
    // UTF-8, or as Latin 1 where it is not valid UTF-8.
    static QString forReading(const QByteArray& bytes);

    // The text in this encoding; none when the encoding cannot hold one of its characters.
    std::optional<QByteArray> encode(const QString& text) const;
};

// What an edit works on: the whole text (a byte-order mark kept as U+FEFF) and how to
// write it back.
struct SidecarEncoding::Decoded {
    QString text;
    SidecarEncoding encoding;
};
