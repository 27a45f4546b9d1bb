#pragma once
#include <QStringList>
#include <optional>

namespace TestModes {
// The command-line modes that end the process before the application starts, tried in
// order: "--selftest", "--import-test", "--bench <folder>". Returns the exit status of
// the mode that ran, or none when the application should start.
std::optional<int> runIfRequested(int argc, char** argv, const QStringList& args);
}
