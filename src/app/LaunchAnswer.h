#pragma once
#include "app/LaunchOptions.h"
#include <cstdio>
#include <optional>

// Answers a command line that asks for no run: "--help" prints the switches and
// "--version" the version on `out`, status 0; a command line that cannot be read prints
// one line saying why on `err`, status 2. None when the program should go on. Needs no
// display and touches no setting, so it runs before any application object exists.
namespace LaunchAnswer {
std::optional<int> give(const LaunchOptions& options, std::FILE* out = stdout, std::FILE* err = stderr);
// "Quillmoor 1.2", with the build version after it when that differs.
QString versionLine();
}  // namespace LaunchAnswer
