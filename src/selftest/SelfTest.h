#pragma once
#include <QString>
#include <cstdint>

namespace SelfTest {
// Failed checks of this process's test mode; raised by one per failure, never lowered.
extern std::int64_t failures;

// Writes "PASS  " or "FAIL  ", the sentence and a line feed to standard output as one
// line, then counts a failure.
void check(bool passed, const QString& sentence);

// Runs every self-test group in a temporary folder; true when no check failed.
bool run();
}  // namespace SelfTest
