#pragma once
#include <QByteArray>
#include <QString>
#include <map>

// The tables of an OpenType font, and the two changes the interface font needs: a layout
// feature switched off and a family name of its own. Tags are the four-byte table and
// feature tags ("GSUB", "CFF ", "calt"). Pure functions on bytes; a table that cannot be
// read is left as it is.
namespace SfntTables {
using Tables = std::map<QByteArray, QByteArray>;

// A font file holding `tables`: the directory sorted by tag, each table at a four-byte
// boundary with its checksum, and the file's checksum in "head".
QByteArray assemble(Tables tables);
// Renames the feature `from` of a GSUB or GPOS table to `to`, so that no shaper asks for
// it. False when the table has no such feature or cannot be read.
bool renameFeature(QByteArray& layoutTable, const QByteArray& from, const QByteArray& to);
// A "name" table calling the font `family` in the style `style` (Windows, Unicode, US
// English), which is all a font registry reads.
QByteArray nameTable(const QString& family, const QString& style);
}  // namespace SfntTables
