#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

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
    const QString root = QStringLiteral(QUILLMOOR_TESTDATA);
    // Without the samples a test would go on with empty files and fail far from the cause,
    // or crash; it stops here instead, with the reason (the test framework reports it).
    static const bool present = QFileInfo(root + "/MANIFEST.json").isFile();
    if (!present)
        throw std::runtime_error(("sample files missing: " + root +
                                  " is absent (the shared test data belongs next to the project, in ../shared/testdata)")
                                     .toStdString());
    return root + "/" + relativePath;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
