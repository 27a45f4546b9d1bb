#pragma once
#include <QStringList>

// The process's command line as it was before the toolkit took its own options out of it,
// kept for the life of the process (program path first).
namespace CommandLine {
void set(const QStringList& arguments);
const QStringList& arguments();
bool has(const QString& argument);
}  // namespace CommandLine
