#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

TestFolder::TestFolder() : dir_(QDir::tempPath() + "/quillmoor-test-XXXXXX") {}

QString TestFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return p;
}

QString TestFolder::mkdir(const QString& name) const {
    QDir().mkpath(file(name));
    return file(name);
}

QString sample(const QString& relativePath) {
    return QStringLiteral(QUILLMOOR_TESTDATA) + "/" + relativePath;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
