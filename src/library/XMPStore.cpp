// Sidecar files: finding, reading and atomically rewriting them, and the serial queue
// every tag write of the program goes through.
#include "library/XMPStore.h"
#include "formats/Exiv2Support.h"
#include "formats/HeifMeta.h"
#include "formats/JpegXmp.h"
#include "formats/MediaKind.h"
#include "library/PhotoItem.h"
#include "library/Prefs.h"
#include "platform/Queues.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <mutex>

namespace XMPStore {
namespace {

const QString kColourClass = QStringLiteral("photomechanic:ColorClass");
const QString kLabel = QStringLiteral("xmp:Label");

SerialQueue& queue() {
    // Utility priority: tagging many photos never competes with the interface.
    static SerialQueue q(QThread::LowPriority);
    return q;
}

// UTF-8, or ISO Latin 1 when the bytes are not valid UTF-8. A byte-order mark is kept as
// a character so that writing the text back keeps it.
QString decode(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError()) return text;
    return QString::fromLatin1(bytes);
}

// Text that an edit can be trusted with: no NUL or other C0 control characters but tab,
// line feed and carriage return. UTF-16 and binary files fail here.
bool looksLikeText(const QByteArray& bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

std::optional<QByteArray> readFile(const QString& path, QString* why) {
    // Sidecars are a few kilobytes; anything this large is not one to load or edit.
    constexpr qint64 kMaxSidecar = 16 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why) *why = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMaxSidecar) {
        if (why) *why = QStringLiteral("the file is too large for a sidecar");
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (why) *why = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

void fail(QString* error, const QString& message) {
    if (error) *error = message;
}

// xmp:Label of an image's own XMP packet, found by namespace as XMP readers do: older
// packets spell the prefix "xap".
std::optional<QString> packetLabel(const QByteArray& xmp) {
    const QString packet = QString::fromUtf8(xmp);
    static const QRegularExpression declared(QStringLiteral(
        "xmlns:([A-Za-z_][\\w.-]*)\\s*=\\s*[\"']http://ns\\.adobe\\.com/xap/1\\.0/[\"']"));
    const QRegularExpressionMatch m = declared.match(packet);
    if (!m.hasMatch()) return std::nullopt;
    return value(m.captured(1) + QStringLiteral(":Label"), packet);
}

// The xmp:Label an ordinary image carries in its own XMP, lower-cased as it stands.
std::optional<QString> embeddedLabel(const QString& photoPath, MediaKind kind) {
    std::optional<QString> label;
    if (kind == MediaKind::jpeg) {
        // Read from the segment headers alone.
        if (const auto xmp = JpegXmp::packet(photoPath)) label = packetLabel(*xmp);
    } else if (kind == MediaKind::heic) {
        if (const auto heif = HeifMeta::read(photoPath)) label = packetLabel(heif->xmp);
    } else if (auto image = Exiv2Support::open(photoPath)) {
        try {
            const Exiv2::XmpData& xmp = image->xmpData();
            const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Label"));
            if (it != xmp.end()) label = QString::fromStdString(it->toString());
        } catch (...) {
        }
    }
    if (!label) return std::nullopt;
    return label->toLower();
}

void hookQuit() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto* app = QCoreApplication::instance();
        if (!app) return;
        // Direct: runs on the main thread while the event loop ends, before exit.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { drain(); },
                         Qt::DirectConnection);
    });
}

}  // namespace

QString sidecarPath(const QString& photoPath) {
    const QString name = FileNames::lastComponent(photoPath);
    const QString folder = photoPath.left(photoPath.size() - name.size());
    return folder + FileNames::baseName(name) + QStringLiteral(".xmp");
}

std::optional<QString> existingSidecar(const QString& photoPath) {
    const QString lower = sidecarPath(photoPath);
    const QString stem = lower.left(lower.size() - 3);
    // Every spelling of "xmp": eight stat calls cost less than listing a large folder.
    for (int mask = 0; mask < 8; ++mask) {
        QString ext = QStringLiteral("xmp");
        for (int i = 0; i < 3; ++i)
            if (mask & (1 << i)) ext[i] = ext[i].toUpper();
        const QString candidate = stem + ext;
        const QFileInfo info(candidate);
        if (info.exists() && !info.isDir()) return candidate;
    }
    return std::nullopt;
}

int readTag(const QString& photoPath, const LabelMap& labels) {
    if (const auto sidecar = existingSidecar(photoPath)) {
        if (const auto bytes = readFile(*sidecar, nullptr)) {
            if (const auto tag = parse(decode(*bytes), labels)) return *tag;
        }
    }
    const auto kind = Formats::kind(FileNames::extension(FileNames::lastComponent(photoPath)));
    if (!kind || *kind == MediaKind::raw || *kind == MediaKind::video) return 0;
    if (const auto label = embeddedLabel(photoPath, *kind)) {
        const auto it = labels.find(*label);
        return it == labels.end() ? 0 : it->second;
    }
    return 0;
}

bool write(int tag, const std::optional<QString>& label, const QString& photoPath,
           QString* error) {
    const auto existing = existingSidecar(photoPath);
    const QString path = existing.value_or(sidecarPath(photoPath));
    const QString shown = FileNames::lastComponent(path);

    QString text = templateText();
    if (existing) {
        QString why;
        const auto bytes = readFile(path, &why);
        if (!bytes) {
            fail(error, QStringLiteral("The sidecar %1 could not be read (%2).").arg(shown, why));
            return false;
        }
        if (!looksLikeText(*bytes)) {
            fail(error, QStringLiteral("The sidecar %1 is not a text file and was left as it is.")
                            .arg(shown));
            return false;
        }
        const QString found = decode(*bytes);
        if (!found.trimmed().isEmpty()) {
            if (!found.contains(QStringLiteral("rdf:Description"))) {
                fail(error, QStringLiteral("The sidecar %1 has no rdf:Description and was left "
                                           "as it is.")
                                .arg(shown));
                return false;
            }
            text = found;
        }
    }

    const QString cls = QString::number(tag < 1 ? 0 : tag);
    text = set(kColourClass, cls, text);
    const bool withLabel = tag >= 1 && label.has_value();
    text = withLabel ? set(kLabel, *label, text) : remove(kLabel, text);

    // Markup the edits could not place (no opening rdf:Description tag to add to) would
    // otherwise be written back unchanged and reported as a success.
    if (value(kColourClass, text) != cls ||
        value(kLabel, text) != (withLabel ? label : std::nullopt)) {
        fail(error, QStringLiteral("The sidecar %1 could not be edited safely and was left as "
                                   "it is.")
                        .arg(shown));
        return false;
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("The sidecar %1 could not be written (%2).")
                        .arg(shown, out.errorString()));
        return false;
    }
    out.write(text.toUtf8());
    if (!out.commit()) {
        fail(error, QStringLiteral("The sidecar %1 could not be written (%2).")
                        .arg(shown, out.errorString()));
        return false;
    }
    return true;
}

void writeAsync(int tag, const QString& photoPath) {
    std::optional<QString> label;
    if (tag >= 1) {
        if (const auto colour = Prefs::shared().colour(tag)) label = colour->name;
    }
    writeAsync(tag, label, photoPath);
}

void writeAsync(int tag, const std::optional<QString>& label, const QString& photoPath) {
    hookQuit();
    queue().async([tag, label, photoPath] { write(tag, label, photoPath); });
}

void writeAsync(int tag, const std::optional<QString>& label, const QString& photoPath,
                QObject* receiver, std::function<void(const QString& error)> failed) {
    hookQuit();
    queue().async([tag, label, photoPath, to = QPointer<QObject>(receiver), failed = std::move(failed)] {
        QString error;
        if (!write(tag, label, photoPath, &error) && failed) postTo(to, [failed, error] { failed(error); });
    });
}

void drain() { queue().drain(); }

}  // namespace XMPStore
