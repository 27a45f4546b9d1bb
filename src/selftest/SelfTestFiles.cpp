/*
 * Reads, writes and looks up the small files the check groups work on, reporting no errors itself.
 */
#include "selftest/SelfTestFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SelfTest {
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(bytes);
    // Only commit() puts the new bytes at path; until then an older file there stays whole.
    file.commit();
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}
}  // namespace SelfTest
