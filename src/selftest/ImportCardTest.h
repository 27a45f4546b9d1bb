#pragma once
#include <QStringList>

// "--import-test <card> <main> <backup> [--expect-new N] [--eject]": imports a real,
// mounted card into two folders and checks the result. True when every check passed.
namespace ImportCardTest {
bool run(const QStringList& args);
}
