#pragma once
#include <QByteArray>
#include <QString>

// A name from a file system as text to show or write into a listing: always exactly one
// name on one line, shown in the order it is stored. Characters that break or reorder a
// line become visible escapes: "\n", "\r", "\t", other C0 controls and DEL as "\xNN", C1
// controls, the line and paragraph separators and the bidirectional controls as
// "\uNNNN"; a byte that is not part of valid UTF-8 becomes "\xNN" (always 80 to FF, so it
// never reads as an escaped control), and a backslash "\\", so every escape is
// unambiguous. Every other character, look-alikes of "/" included, is shown as it is:
// it cannot break a line, and the name stays the one the file manager shows.
// Pure functions, callable from any thread.
namespace ShownName {
// The name from its bytes as the file system gave them.
QString of(const QByteArray& raw);
// The name from its text; the same as `of` over its UTF-8 bytes.
QString of(const QString& name);
// A message that may hold names, made one line: the line-breaking and reordering
// characters escaped as above, backslashes kept (names put into it are already shown).
QString line(const QString& text);
}  // namespace ShownName
