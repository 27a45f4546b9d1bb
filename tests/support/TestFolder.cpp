#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ftw.h>
#include <cstdio>
#include <stdexcept>

TestFolder::TestFolder() : dir_(QDir::tempPath() + "/quillmoor-test-XXXXXX") {
    // QTemporaryDir removes through QString names, which can't spell a name that isn't UTF-8.
    dir_.setAutoRemove(false);
}

TestFolder::~TestFolder() {
    if (!dir_.isValid()) return;
    // Depth first, links not followed, mount points not entered.
    ::nftw(QFile::encodeName(dir_.path()).constData(),
           [](const char* path, const struct stat*, int, struct FTW*) {
               std::remove(path);  // a mount left inside keeps only the folders above it
               return 0;
           },
           16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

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
