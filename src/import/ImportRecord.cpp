/*
 * Keeps the list of copies an import placed in a folder, as a file with one JSON object per line.
 * append() encodes lines and adds them at the end; read() decodes each line by itself and skips
 * what it can't use. The two rely on the same field names and on the newline as the only
 * separator, so a change to encode() needs its match in decode(), which must still accept lines
 * already on disk.
 */
#include "import/ImportRecord.h"
#include "import/FileHasher.h"
#include "import/ImportFailure.h"
#include "platform/SafeFiles.h"
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace ImportRecord {
namespace {
QByteArray encode(const ImportRecordLine& l) {
    QJsonObject o;  // keys come out sorted
    o.insert("k", l.k);
    o.insert("n", l.n);
    o.insert("s", qint64(l.s));
    o.insert("m", l.m);
    o.insert("h", l.h);
    o.insert("f", l.f);
    o.insert("t", l.t);
    // Absent values are left out, not written as null; decode() reads either form as no value.
    if (l.c) o.insert("c", *l.c);
    if (l.v) o.insert("v", *l.v);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One missing or mistyped field rejects the whole line, so read() never returns a half-filled one.
// Unknown keys are ignored.
std::optional<ImportRecordLine> decode(const QByteArray& piece) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(piece, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char* key : {"k", "n", "h", "f"})
        if (!o.value(key).isString()) return std::nullopt;
    for (const char* key : {"s", "m", "t"})
        if (!o.value(key).isDouble()) return std::nullopt;
    for (const char* key : {"c", "v"})
        if (o.contains(key) && !o.value(key).isString() && !o.value(key).isNull()) return std::nullopt;
    const QJsonValue s = o.value("s");
    // For 12.5, toInteger() gives 0, which differs from 12.5, so the line is rejected.
    if (double(s.toInteger()) != s.toDouble()) return std::nullopt;  // a size is whole
    ImportRecordLine l;
    l.k = o.value("k").toString();
    l.n = o.value("n").toString();
    l.s = s.toInteger();
    l.m = o.value("m").toDouble();
    l.h = o.value("h").toString();
    l.f = o.value("f").toString();
    l.t = o.value("t").toDouble();
    if (o.value("c").isString()) l.c = o.value("c").toString();
    if (o.value("v").isString()) l.v = o.value("v").toString();
    return l;
}

// Creating comes first, so only a file made here has its mode set and an existing one keeps its
// own. Read access is for append(), which looks at the last byte. On failure errno is left for the
// caller.
int openRecord(const QByteArray& path) {
    int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::fchmod(fd, 0644);  // whatever the umask
        return fd;
    }
    if (errno != EEXIST) return -1;
    return ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
}
}  // namespace

void append(const std::vector<ImportRecordLine>& lines, const QString& recordPath) {
    QByteArray block;
    for (const ImportRecordLine& l : lines) block += encode(l) + '\n';
    const int fd = openRecord(recordPath.toUtf8());
    if (fd < 0)
        throw ImportFailure{ImportFailure::write, QStringLiteral("Couldn't write the import record (") +
                                                      SafeFiles::errorText(errno) + u')'};
    struct stat st;
    // Without this newline, the first new line would be glued to an unfinished one such as {"k":"a
    // and neither would decode.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') block.prepend('\n');
    }
    try {
        writeAll(fd, block.constData(), block.size(), QFileInfo(recordPath).path());
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::fsync(fd);
    ::close(fd);
}

std::vector<ImportRecordLine> read(const QString& recordPath) {
    QFile file(recordPath);
    // A folder without a record reads like one nothing was imported into.
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<ImportRecordLine> lines;
    // Each line stands alone: invalid UTF-8 or a line cut short by a crash costs only
    // that line.
    for (const QByteArray& piece : file.readAll().split('\n')) {
        if (piece.isEmpty()) continue;
        if (auto l = decode(piece)) lines.push_back(std::move(*l));
    }
    return lines;
}
}  // namespace ImportRecord
