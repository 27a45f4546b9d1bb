#pragma once
#include "selftest/ImportCardTest.h"
#include <QString>
#include <optional>

namespace TestModes {
// The command-line modes that end the process before the application starts, as the
// command line asked for them.
struct Request {
    bool selftest = false;                          // "--selftest"
    std::optional<ImportCardTest::Args> importTest;  // "--import-test …"
    std::optional<QString> benchFolder;             // "--bench <folder>", made absolute
};

// Runs the first mode asked for, tried in order: self test, import test, bench. Returns
// the exit status of the mode that ran, or none when the application should start.
std::optional<int> runIfRequested(int argc, char** argv, const Request& request);
}
