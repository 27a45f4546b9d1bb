#pragma once
#include <QByteArray>
#include <QString>

// File helpers of the self-test groups. Setting up is allowed to fail silently: the
// checks that depend on a file then fail and say what broke.
namespace SelfTest {
// Writes the bytes whole and atomically, making missing folders first.
void writeFile(const QString& path, const QByteArray& bytes);
// The file as UTF-8 text; empty when it cannot be read.
QString readText(const QString& path);
bool exists(const QString& path);
}  // namespace SelfTest
