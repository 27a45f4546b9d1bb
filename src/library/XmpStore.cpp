// Sidecar files: finding, reading and rewriting them, and the serial queue every tag
// write of the program goes through.
#include "library/XmpStore.h"
#include "formats/HeifMeta.h"
#include "formats/ImageMetadata.h"
#include "formats/JpegXmp.h"
#include "formats/MediaKind.h"
#include "library/PhotoItem.h"
#include "library/Prefs.h"
#include "library/SidecarEncoding.h"
#include "library/SidecarFile.h"
#include "library/XmpDocument.h"
#include "platform/Queues.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <sys/stat.h>
#include <mutex>

namespace XmpStore {
namespace {

SerialQueue& queue() {
    // Utility priority: tagging many photos never competes with the interface.
    static SerialQueue q(QThread::LowPriority);
    return q;
}

// xmp:Label of an image's own XMP packet, found by namespace as XMP readers do: older
// packets spell the prefix "xap".
std::optional<QString> packetLabel(const QByteArray& xmp) {
    const QString packet = QString::fromUtf8(xmp);
    if (const auto doc = XmpDocument::read(packet, false, nullptr)) {
        for (const XmpDocument::Property* p : doc->find({XmpNamespace::xmp, QStringLiteral("Label")}))
            if (p->text) return p->text;
        return std::nullopt;
    }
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
    } else if (const auto image = ImageMetadata::open(photoPath)) {
        label = image->xmpText("Xmp.xmp.Label");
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
    // Every spelling of "xmp": eight lstat calls cost less than listing a large folder. A
    // link of that name counts (and is then never written through).
    for (int mask = 0; mask < 8; ++mask) {
        QString ext = QStringLiteral("xmp");
        for (int i = 0; i < 3; ++i)
            if (mask & (1 << i)) ext[i] = ext[i].toUpper();
        const QString candidate = stem + ext;
        struct stat st;
        if (::lstat(candidate.toUtf8().constData(), &st) == 0 && !S_ISDIR(st.st_mode)) return candidate;
    }
    return std::nullopt;
}

int readTag(const QString& photoPath, const LabelMap& labels) {
    if (const auto sidecar = existingSidecar(photoPath)) {
        if (const auto contents = SidecarFile::read(*sidecar, nullptr)) {
            if (const auto tag = parse(SidecarEncoding::forReading(contents->bytes), labels)) return *tag;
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

namespace {

// Why a sidecar was not written: its file name and a clause that follows it in a sentence
// ("was left as it is: it is read-only").
struct Failure {
    QString sidecarName;
    QString clause;
};

std::optional<Failure> tryWrite(int tag, const std::optional<QString>& label, const QString& photoPath) {
    const auto existing = existingSidecar(photoPath);
    const QString path = existing.value_or(sidecarPath(photoPath));
    auto failed = [&](const QString& clause) { return Failure{FileNames::lastComponent(path), clause}; };
    const QString leftAlone = QStringLiteral("was left as it is: ");
    QString why;
    if (!existing) {
        const auto text = tagEdit(tag, label, templateText(), &why);
        if (!text) return failed(QStringLiteral("was not written: ") + why);
        const QString problem = SidecarFile::create(path, text->toUtf8());
        if (problem.isEmpty()) return std::nullopt;
        return failed(problem);
    }
    const auto contents = SidecarFile::read(path, &why);
    if (!contents) return failed(why);
    auto decoded = SidecarEncoding::forEditing(contents->bytes, &why);
    if (!decoded) return failed(leftAlone + why);
    // An empty sidecar holds nothing to keep: it gets the template.
    if (decoded->text.trimmed().isEmpty()) *decoded = {templateText(), SidecarEncoding{}};
    const auto text = tagEdit(tag, label, decoded->text, &why);
    if (!text) return failed(leftAlone + why);
    const auto bytes = decoded->encoding.encode(*text);
    if (!bytes)
        return failed(leftAlone + QStringLiteral("it is written in %1, which can’t hold the label “%2”")
                                      .arg(decoded->encoding.name, label.value_or(QString())));
    const QString problem = SidecarFile::replace(path, *bytes, contents->status);
    if (problem.isEmpty()) return std::nullopt;
    return failed(problem);
}

// The failure said in few words with the file name as its subject: "IMG_1.xmp is
// read-only" for "was left as it is: it is read-only".
QString briefly(const Failure& f) {
    QString clause = f.clause;
    for (const QString& prefix : {QStringLiteral("was left as it is: "), QStringLiteral("was not written: ")})
        if (clause.startsWith(prefix)) clause = clause.mid(prefix.size());
    if (clause.startsWith(QStringLiteral("it "))) return f.sidecarName + clause.mid(2);
    if (clause.startsWith(QStringLiteral("could not "))) return f.sidecarName + QLatin1Char(' ') + clause;
    return f.sidecarName + QStringLiteral(": ") + clause;
}

}  // namespace

bool write(int tag, const std::optional<QString>& label, const QString& photoPath, QString* error) {
    const auto failure = tryWrite(tag, label, photoPath);
    if (failure && error)
        *error = QStringLiteral("The sidecar %1 %2.").arg(failure->sidecarName, failure->clause);
    return !failure;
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

void writeAll(std::vector<TagWrite> writes, LabelMap labels, QObject* receiver,
              std::function<void(std::vector<Refusal> refused)> done) {
    hookQuit();
    queue().async([writes = std::move(writes), labels = std::move(labels), to = QPointer<QObject>(receiver),
                   done = std::move(done)] {
        std::vector<Refusal> refused;
        for (const TagWrite& w : writes) {
            const auto failure = tryWrite(w.tag, w.label, w.photoPath);
            if (!failure) continue;
            // Read back after the refusal: what the photo shows must be what is on disk.
            refused.push_back({w.photoPath, failure->sidecarName, briefly(*failure), readTag(w.photoPath, labels)});
        }
        if (done) postTo(to, [done, refused = std::move(refused)]() mutable { done(std::move(refused)); });
    });
}

void drain() { queue().drain(); }

}  // namespace XmpStore
