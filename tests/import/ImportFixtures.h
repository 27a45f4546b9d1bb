/*
 * Makes files with repeatable bytes and chosen modification times, and lists what a folder holds
 * afterwards. writeFile joins the helpers: seeded makes the contents, the test folder writes them,
 * and setModified stamps the time last, because writing would reset it.
 */
#pragma once
#include "TestFolder.h"
#include "import/ImportModel.h"
#include <QByteArray>
#include <QDir>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <cmath>

// Deterministic contents, different for every seed.
inline QByteArray seeded(qsizetype size, quint32 seed) {
    QByteArray b(size, Qt::Uninitialized);
    quint32 s = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        s = s * 1664525u + 1013904223u;
        b[i] = char(s >> 24);
    }
    return b;
}

inline void setModified(const QString& path, double seconds) {
    const double whole = std::floor(seconds);
    // The access time is left alone. Flooring keeps the nanoseconds from going negative before
    // 1970, which utimensat would reject: -0.5 becomes second -1 plus 500000000 ns.
    const timespec t[2] = {{0, UTIME_OMIT}, {time_t(whole), long((seconds - whole) * 1e9)}};
    ::utimensat(AT_FDCWD, path.toUtf8().constData(), t, AT_SYMLINK_NOFOLLOW);
}

inline QString writeFile(const TestFolder& dir, const QString& name, qsizetype size, quint32 seed,
                         double modified = 1795000000) {
    const QString p = dir.write(name, seeded(size, seed));
    setModified(p, modified);
    return p;
}

inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The temporary copies left in the plan's import folders.
inline QStringList partials(const ImportPlan& plan) {
    QStringList out;
    for (const auto& t : plan.targets)
        for (const QString& n : entries(t.folder))
            if (n.endsWith(".quillmoor-partial")) out << n;
    return out;
}
