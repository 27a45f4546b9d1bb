#pragma once
#include <QByteArray>

// One line of a test mode's report on standard error, in one write, so that nothing another
// part of the process writes there cuts into it. `line` ends with its line feed. Any thread.
void writeErrorLine(const QByteArray& line);
