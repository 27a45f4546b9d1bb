/*
 * Keeps one process-wide argument list that set() replaces whole; before that, arguments() is
 * empty and has() finds nothing.
 */
#include "platform/CommandLine.h"

namespace CommandLine {
namespace {
QStringList& stored() {
    static QStringList arguments;
    return arguments;
}
}  // namespace

void set(const QStringList& arguments) { stored() = arguments; }
const QStringList& arguments() { return stored(); }
bool has(const QString& argument) { return stored().contains(argument); }
}  // namespace CommandLine
