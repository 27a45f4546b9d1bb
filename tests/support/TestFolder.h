#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test, removed with everything in it afterwards: by the names'
// bytes, so names that are not UTF-8 go too, and never across a mount left inside it.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file below the folder, making sub-folders as needed; returns its path.
    QString write(const QString& name, const QByteArray& bytes = QByteArray("x")) const;
    QString mkdir(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// A file of the shared sample set, by its path below the testdata folder. Throws (the test then
// fails with "sample files missing: ...") when the sample set is not there.
QString sample(const QString& relativePath);
// Reads a whole file; empty when it cannot be read.
QByteArray readAll(const QString& path);
