#include "import/CardScanner.h"
#include "import/FileHasher.h"
#include "selftest/ImportChecks.h"
#include <QDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ImportChecks {
namespace {
QString shortestSeconds(double seconds) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buf, end - buf);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

void collect(const QString& folder, bool skipSystem, QStringList& out) {
    QDir dir(folder);
    const auto items = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        const QString name = item.fileName();
        if (skipSystem && (CardScanner::systemFolders().contains(name) || name == QLatin1String(".DS_Store") ||
                           name.startsWith(QLatin1String("._"))))
            continue;
        struct stat st;
        if (::lstat(item.filePath().toUtf8().constData(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            collect(item.filePath(), skipSystem, out);
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        const double modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
        out << name + u'|' + QString::number(st.st_size) + u'|' + shortestSeconds(modified) + u'|' +
                   hashOf(item.filePath()).value_or(QStringLiteral("?"));
    }
}

std::optional<double> modifiedOf(const QString& path) {
    struct stat st;
    if (::stat(path.toUtf8().constData(), &st) != 0) return std::nullopt;
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}
}  // namespace

std::optional<QString> hashOf(const QString& file) {
    try {
        const AlignedBuffer buffer(1 << 20);
        return FileHasher::sha256AndSize(file, buffer).sha256;
    } catch (const ImportFailure&) {
        return std::nullopt;
    }
}

QByteArray bytes(std::int64_t count, quint32 seed) {
    QByteArray out(qsizetype(std::max<std::int64_t>(count, 0)), Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1u;
    for (qsizetype i = 0; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = char(state >> 24);
    }
    return out;
}

QStringList snapshot(const QString& root, bool skipSystem) {
    QStringList out;
    collect(root, skipSystem, out);
    std::sort(out.begin(), out.end());
    return out;
}

bool copiesMatch(const ImportPlan& plan, const ImportEngine::Result& result) {
    if (result.copied.empty()) return plan.newIndices().empty();
    for (int i : result.copied) {
        const auto card = hashOf(plan.files[std::size_t(i)].path);
        if (!card || !result.hashes.contains(i) || result.hashes.value(i) != *card) return false;
        for (std::size_t k = 0; k < plan.targets.size(); ++k) {
            if (!plan.targets[k].names.contains(i)) continue;
            if (k >= result.saved.size() || !result.saved[k].contains(i)) return false;
            const auto copy = hashOf(plan.targets[k].folder + u'/' + result.saved[k].value(i));
            if (!copy || *copy != *card) return false;
        }
    }
    return true;
}

bool datesKept(const ImportPlan& plan, const ImportEngine::Result& result) {
    for (int i : result.copied) {
        for (std::size_t k = 0; k < plan.targets.size(); ++k) {
            if (k >= result.saved.size() || result.saved[k].isEmpty() || !result.saved[k].contains(i)) return false;
            const auto date = modifiedOf(plan.targets[k].folder + u'/' + result.saved[k].value(i));
            if (!date || std::fabs(*date - plan.files[std::size_t(i)].modified) >= 1.5) return false;
        }
    }
    return true;
}

int photoCount(const QString& folder) {
    int n = 0;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!name.startsWith(u'.') && !name.endsWith(QLatin1String(".txt"))) ++n;
    return n;
}

void flipByte(const QString& file) {
    const int fd = ::open(file.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    unsigned char c = 0;
    if (::pread(fd, &c, 1, 100) == 1) {
        c = static_cast<unsigned char>(~c);
        [[maybe_unused]] const auto written = ::pwrite(fd, &c, 1, 100);
    }
    ::close(fd);
}

bool noLeftovers(const ImportPlan& plan) {
    for (const ImportTarget& t : plan.targets)
        for (const QString& name : QDir(t.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (name.endsWith(QLatin1String(kPartialSuffix))) return false;
    return true;
}
}  // namespace ImportChecks
